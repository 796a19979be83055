#include "documentlinks.h"

#include "balances.h"
#include "businessrules_p.h"
#include "datasettransaction.h"
#include "docnumbering.h"
#include "journalwriter.h"
#include "postings.h"

#include "platform/messageservice.h"

#include <QSet>
#include <QTime>

namespace Core {

using namespace Rules;

namespace {

bool isCashBillType(int type)
{
    return (type >= 1 && type <= 4) || type == 11 || type == 13 || type == 50;
}

QList<QVariant> column(const QString &sql, const Platform::Params &params)
{
    QList<QVariant> values;
    Platform::Statement statement(module().connection(), sql);
    statement.bind(params);
    while (statement.next())
        values.append(statement.value(0));
    return values;
}

QList<qint64> entriesOf(qint64 document)
{
    QList<qint64> entries;
    for (const QVariant &value : column(text("SELECT Dl_SerNo FROM AcDaly WHERE Dl_BlSerNo = :s "
                                             "ORDER BY Dl_SerNo"), {{text("s"), document}}))
        entries.append(value.toLongLong());
    return entries;
}

// The accounts of the lines of the entries of `documents`.
QSet<double> accountsOf(const QList<qint64> &documents)
{
    QSet<double> accounts;
    for (qint64 document : documents)
        for (const QVariant &value : column(
                 text("SELECT DISTINCT t.Tr_Num FROM AcTran t INNER JOIN AcDaly d "
                      "ON d.Dl_SerNo = t.Tr_DlSerNo WHERE d.Dl_BlSerNo = :s"),
                 {{text("s"), document}}))
            accounts.insert(value.toDouble());
    return accounts;
}

QSet<double> itemsOf(const QList<qint64> &documents)
{
    QSet<double> items;
    for (qint64 document : documents)
        for (const QVariant &value : column(text("SELECT DISTINCT Or_InvNum FROM Fborder "
                                                 "WHERE Or_BlSerNo = :s AND Or_InvNum > 0"),
                                            {{text("s"), document}}))
            items.insert(value.toDouble());
    return items;
}

void rebalanceAccounts(const QSet<double> &accounts)
{
    for (double account : accounts)
        if (locateRow(module().facmast, "MS_NUM", account))
            RecalcAccountBalance();
}

void rebalanceItems(const QSet<double> &items)
{
    for (double item : items)
        if (locateRow(module().finmast, "M_NUM", item))
            RecalcItemBalance();
}

void refresh(Platform::Dataset &dataset)
{
    if (dataset.isActive() && !dataset.isEditing())
        dataset.requery();
}

// Makes fbills current on `serial` again after its rows were read anew.
void returnTo(qint64 serial)
{
    Platform::Dataset &bills = module().fbills;
    refresh(bills);
    locateRow(bills, "Bl_SerNo", serial);
}

// Removes document `serial` with its entries and child rows, and releases the links to it.
void eraseRows(qint64 serial)
{
    TDataModule1 &dm = module();
    for (qint64 entry : entriesOf(serial))
        DeleteKaed(entry);
    const Platform::Params params{{text("s"), serial}};
    Platform::Connection &db = dm.connection();
    db.execute(text("DELETE FROM FBordSNo WHERE Ord_SerNo IN "
                    "(SELECT Or_SerNo FROM Fborder WHERE Or_BlSerNo = :s)"), params);
    db.execute(text("DELETE FROM Fborder WHERE Or_BlSerNo = :s"), params);
    db.execute(text("DELETE FROM FbExAcNext WHERE Be_BlSerNo = :s"), params);
    db.execute(text("DELETE FROM Checks WHERE Ch_BlSerNo = :s"), params);
    db.execute(text("DELETE FROM Fbills WHERE Bl_SerNo = :s"), params);
    db.execute(text("UPDATE Fbills SET BL_bill = NULL WHERE BL_bill = :s"), params);
    db.execute(text("UPDATE Fborder SET Or_bill = NULL WHERE Or_bill = :s"), params);
}

DatasetTransaction documentTransaction()
{
    TDataModule1 &dm = module();
    return DatasetTransaction(dm.connection(),
                              {&dm.fbills, &dm.fborder, &dm.BlAcNext, &dm.Checks, &dm.AcDaly,
                               &dm.facmast, &dm.Actran, &dm.KaedLines, &dm.finmast, &dm.INVMAST,
                               &dm.INVExpDate});
}

} // namespace

QList<qint64> linkedDocuments(qint64 serial)
{
    QList<qint64> linked;
    Platform::Statement statement(module().connection(),
                                  text("SELECT Bl_type, BL_bill, Bl_dlvry FROM Fbills "
                                       "WHERE Bl_SerNo = :s"));
    statement.bind({{text("s"), serial}});
    if (!statement.next())
        return linked;
    const int type = statement.value(0).toInt();
    const qint64 voucher = qint64(statement.value(1).toDouble());
    const qint64 twin = qint64(statement.value(2).toDouble());
    if (isCashBillType(type) && voucher > 0)
        for (const QVariant &value : column(text("SELECT Bl_SerNo FROM Fbills WHERE Bl_SerNo = :v "
                                                 "AND Bl_type IN (57, 58) AND BL_bill = :s"),
                                            {{text("v"), voucher}, {text("s"), serial}}))
            linked.append(value.toLongLong());
    if (type == 1 || type == 20)
        for (const QVariant &value : column(text("SELECT Bl_SerNo FROM Fbills WHERE Bl_type = 200 "
                                                 "AND Bl_expnc4 = :s"), {{text("s"), serial}}))
            linked.append(value.toLongLong());
    if ((type == 30 || type == 31) && twin > 0)
        linked.append(twin);
    return linked;
}

void EraseDocument()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bills = dm.fbills;
    if (!bills.isActive() || bills.isEmpty())
        return;
    bills.checkBrowseMode();
    const qint64 serial = bills.field(text("Bl_SerNo")).asLongLong();
    const int row = bills.recNo();
    DatasetTransaction tx = documentTransaction();
    QList<qint64> documents = linkedDocuments(serial);
    documents.prepend(serial);
    const QSet<double> items = itemsOf(documents);
    for (qint64 document : documents)
        eraseRows(document);
    rebalanceItems(items);
    dm.BrowseMode = true;
    refresh(bills);
    for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.Checks, &dm.AcDaly})
        refresh(*detail);
    tx.commit();
    if (!bills.isEmpty())
        bills.setRecNo(std::min(row, bills.recordCount()));
}

} // namespace Core

using namespace Core;
using namespace Core::Rules;

void TDataModule1::BillMarkDeleted(bool mark)
{
    if (!fbills.isActive() || fbills.isEmpty())
        return;
    fbills.checkBrowseMode();
    const qint64 serial = fbills.field(text("Bl_SerNo")).asLongLong();
    DatasetTransaction tx = documentTransaction();
    QList<qint64> documents = linkedDocuments(serial);
    documents.prepend(serial);
    for (qint64 document : documents) {
        const Platform::Params params{{text("m"), mark}, {text("s"), document}};
        connection().execute(text("UPDATE Fbills SET Deleted = :m WHERE Bl_SerNo = :s"), params);
        connection().execute(text("UPDATE AcDaly SET Deleted = :m WHERE Dl_BlSerNo = :s"), params);
    }
    rebalanceAccounts(accountsOf(documents));
    rebalanceItems(itemsOf(documents));
    refresh(AcDaly);
    returnTo(serial);
    tx.commit();
}

void TDataModule1::AcKaedMarkDeleted(qint64 serial, bool mark)
{
    DatasetTransaction tx = documentTransaction();
    MarkKaedDeleted(serial, mark);
    QSet<double> accounts;
    for (const QVariant &value : column(text("SELECT DISTINCT Tr_Num FROM AcTran "
                                             "WHERE Tr_DlSerNo = :s"), {{text("s"), serial}}))
        accounts.insert(value.toDouble());
    rebalanceAccounts(accounts);
    tx.commit();
}

void TDataModule1::DeleteAllBillKaeds()
{
    if (!fbills.isActive() || fbills.isEmpty())
        return;
    DatasetTransaction tx = documentTransaction();
    for (qint64 entry : entriesOf(fbills.field(text("Bl_SerNo")).asLongLong()))
        DeleteKaed(entry);
    tx.commit();
}

void TDataModule1::MakeKistSanad(int type, qint64 chequeSerial, double cashAccount,
                                 const QDate &date)
{
    Platform::Statement read(connection(),
                             text("SELECT b.Bl_acno, b.Bl_name, b.Bl_num, c.Ch_Num, c.Ch_Amnt1, "
                                  "c.Ch_Amnt2 FROM Checks c INNER JOIN Fbills b "
                                  "ON b.Bl_SerNo = c.Ch_BlSerNo WHERE c.Ch_SerNo = :c"));
    read.bind({{text("c"), chequeSerial}});
    if (!read.next())
        throw Platform::RuleError(text("خطأ : لم أجد الشيك ") + QString::number(chequeSerial));
    const qint64 entry = AcDaly.field(text("Dl_SerNo")).asLongLong();
    DatasetTransaction tx = documentTransaction();
    DocType = type == 67 ? 57 : 58;
    ensureOpen(fbills);
    fbills.append();
    SetNewDocNumber(DocType);
    fbills.field(text("Bl_date")).setValue(date);
    fbills.field(text("Bl_Time")).setValue(QTime::currentTime());
    fbills.post();
    fbills.edit();
    fbills.field(text("Bl_acno")).setValue(read.value(0));
    fbills.field(text("Bl_AcNext")).setValue(cashAccount);
    fbills.field(text("Bl_name")).setValue(read.value(1));
    for (const char *name : {"Bl_vatam", "Bl_pay"})
        fbills.field(text(name)).setValue(read.value(4));
    for (const char *name : {"Bl_vatam2", "Bl_pay2"})
        fbills.field(text(name)).setValue(read.value(5));
    fbills.field(text("Bl_note")).setValue(QString(text("تسديد قسط ") + read.value(3).toString()
                                                   + text(" سند ")
                                                   + QString::number(read.value(2).toDouble(),
                                                                     'f', 0)));
    fbills.field(text("Bl_rcrd")).setValue(entry);
    fbills.post();
    OpenBillSerNo = fbills.field(text("Bl_SerNo")).asLongLong();
    DocType = type;
    tx.commit();
}

void TDataModule1::MakeSanad(int type, qint64 serial)
{
    fbills.checkBrowseMode();
    if (!positionOn(fbills, "Bl_SerNo", serial))
        throw Platform::DatabaseError(QString(), QStringLiteral("bill %1 is missing").arg(serial));
    qint64 voucher = qint64(fbills.field(text("BL_bill")).asFloat());
    const double cash = fbills.field(text("Bl_CashAm")).asFloat();
    if (voucher > 0 && !linkedDocuments(serial).contains(voucher))
        voucher = 0;   // a link to a row that is not this bill's voucher is not followed
    if (voucher <= 0 && cash <= 0)
        return;

    DatasetTransaction tx = documentTransaction();
    const QStringList copied{text("Bl_date"), text("Bl_Time"), text("Bl_cur"),
                             text("Bl_CurPrice"), text("Bl_AcCurPr"),
                             text("Bl_acno"), text("Bl_name"), text("Bl_adrs"),
                             text("Bl_taxno")};
    QVariantList values;
    for (const QString &name : copied)
        values.append(fbills.field(name).value());
    // The account-currency column: "Bl_", two kasra marks, "AcCur".
    const QString accountCurrency = QStringLiteral("Bl_") + QChar(0x0650) + QChar(0x0650)
        + QStringLiteral("AcCur");
    const QVariant accountCurrencyValue = fbills.field(accountCurrency).value();
    const int currency = fbills.field(text("Bl_cur")).asInt();
    const double cash2 = fbills.field(text("Bl_CashAm2")).asFloat();
    const QVariant cashAccount = fbills.field(text("Bl_CashAc")).value();
    const QString filter = fbills.filter();
    fbills.setFilter(QString());
    const int voucherType = (type == 1 || type == 4 || type == 11) ? 57 : 58;
    DocType = voucherType;

    qint64 made = 0;
    if (cash > 0) {
        if (voucher <= 0) {
            fbills.append();
            fbills.field(text("Bl_type")).setValue(voucherType);
            SetNextBillNumber(voucherType);
            fbills.post();
        } else {
            locateRow(fbills, "Bl_SerNo", voucher);
        }
        fbills.edit();
        for (int i = 0; i < copied.size(); ++i)
            fbills.field(copied[i]).setValue(values[i]);
        fbills.field(accountCurrency).setValue(accountCurrencyValue);
        const double local = currency == 1 ? cash : cash2;
        fbills.field(text("Bl_vatam")).setValue(local);
        fbills.field(text("Bl_pay")).setValue(local);
        fbills.field(text("Bl_vatam2")).setValue(cash);
        fbills.field(text("Bl_pay2")).setValue(cash);
        for (const char *name : {"Bl_total", "Bl_total2", "Bl_redam", "Bl_redam2"})
            fbills.field(text(name)).setValue(0);
        fbills.field(text("Bl_AcNext")).setValue(cashAccount);
        fbills.field(text("BL_bill")).setValue(serial);
        fbills.post();
        made = fbills.field(text("Bl_SerNo")).asLongLong();
        TAcntKaed second;
        PostVoucherEntry(second);
    } else {
        locateRow(fbills, "Bl_SerNo", voucher);
        EraseDocument();
    }

    DocType = type;
    fbills.setFilter(filter);
    if (!locateRow(fbills, "Bl_SerNo", serial))
        throw Platform::DatabaseError(QString(), QStringLiteral("bill %1 is missing").arg(serial));
    fbills.edit();
    fbills.field(text("BL_bill")).setValue(made > 0 ? QVariant(made) : QVariant());
    fbills.post();
    tx.commit();
}
