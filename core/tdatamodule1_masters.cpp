// Account and item master rules of the main data module: the events of facmast and finmast,
// the accounts list rows, classification names, the location tree and account contacts.

#include "tdatamodule1.h"

#include "accountcardview.h"
#include "balances.h"
#include "businessrules_p.h"
#include "datasettransaction.h"
#include "itemcardview.h"
#include "recordnumbers.h"

#include "platform/messageservice.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"

#include <QDateTime>

#include <algorithm>
#include <array>

using namespace Core::Rules;

namespace {

// The highest `column` of `table` (under a condition) + 1, or `fallback` when there is none.
double nextNumber(Platform::Connection &db, const QString &sql, const Platform::Params &params,
                  double fallback)
{
    const QVariant highest = db.scalar(sql, params);
    return (highest.isValid() && !highest.isNull()) ? highest.toDouble() + 1 : fallback;
}

// Set while a card is being refreshed: a refresh whose re-balance fails re-reads the dataset,
// which scrolls it again, and that scroll must not refresh (and fail) once more.
bool refreshingCard = false;

class RefreshScope
{
public:
    RefreshScope() { refreshingCard = true; }
    ~RefreshScope() { refreshingCard = false; }
    RefreshScope(const RefreshScope &) = delete;
    RefreshScope &operator=(const RefreshScope &) = delete;
};

int defaultCurrency(Platform::Connection &db)
{
    const int currency = db.scalar(text("SELECT DefCurrency FROM GroupOptions LIMIT 1")).toInt();
    return currency > 0 ? currency : 1;
}

// Today's date, looked up again once a second has passed: reading the local date looks up the
// time zone, too slow to do for every row of a long list.
QDate todayThisSecond()
{
    thread_local QDate today;
    thread_local qint64 lookedUpAt = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!today.isValid() || now < lookedUpAt || now - lookedUpAt >= 1000) {
        today = QDate::currentDate();
        lookedUpAt = now;
    }
    return today;
}

} // namespace

void TDataModule1::bindMasterRules()
{
    facmast.onNewRecord = [this](Platform::Dataset &d) { facmastNewRecord(d); };
    facmast.beforePost = [this](Platform::Dataset &d) { facmastBeforePost(d); };
    facmast.beforeDelete = [this](Platform::Dataset &d) { facmastBeforeDelete(d); };
    facmast.afterScroll = [this](Platform::Dataset &d) { facmastAfterScroll(d); };
    finmast.onNewRecord = [this](Platform::Dataset &d) { finmastNewRecord(d); };
    finmast.beforePost = [this](Platform::Dataset &d) { finmastBeforePost(d); };
    finmast.afterPost = [this](Platform::Dataset &d) { finmastAfterPost(d); };
    finmast.beforeDelete = [this](Platform::Dataset &d) { finmastBeforeDelete(d); };
    finmast.afterScroll = [this](Platform::Dataset &d) { finmastAfterScroll(d); };
    AcLocation.onNewRecord = [this](Platform::Dataset &d) { AcLocationNewRecord(d); };
    AcSLocation.onNewRecord = [this](Platform::Dataset &d) { AcSLocationNewRecord(d); };
    AcSLocation3.onNewRecord = [this](Platform::Dataset &d) { AcSLocation3NewRecord(d); };
    AcMCon.onNewRecord = [this](Platform::Dataset &d) { AcMConNewRecord(d); };
    for (const char *name : {"MS_DESC", "ms_mobile"})
        QAcMastL.addCalculatedField(text(name), Platform::FieldType::Text);
    QAcMastL.addCalculatedField(text("MS_LDATE"), Platform::FieldType::DateTime);
    QAcMastL.addCalculatedField(text("Days"), Platform::FieldType::Integer);
    for (const char *name : {"MS_LBAL", "MS_LBAL2", "BDbtBal", "BCrdBal", "LDbtBal", "LCrdBal",
                             "BDbtBal2", "BCrdBal2", "LDbtBal2", "LCrdBal2"})
        QAcMastL.addCalculatedField(text(name), Platform::FieldType::Float);
    QAcMastL.onCalcFields = [this](Platform::Dataset &d) { QAcMastLCalcFields(d); };
    QAcMastL.afterClose = [this](Platform::Dataset &d) { QAcMastLAfterClose(d); };
    connect(&m_connection, &Platform::Connection::opened, this, [this] { bindMasterFieldRules(); });
    if (m_connection.isOpen())
        bindMasterFieldRules();
}

void TDataModule1::bindMasterFieldRules()
{
    if (Platform::Field *group = Classif.findField(text("GrpNum")))
        group->onChange = [this](Platform::Field &f) { ClassifGrpNumChange(f); };
}

// ---------------------------------------------------------------- accounts

void TDataModule1::facmastNewRecord(Platform::Dataset &dataset)
{
    const QDate today = QDate::currentDate();
    dataset.field(text("MS_BDATE")).setValue(today);
    dataset.field(text("MS_LDATE")).setValue(today);
    dataset.field(text("Ms_Classif")).setValue(AcSearchClassif);
    // A new account under a parent chosen in the account card is numbered among its children.
    const bool underParent = AcmastForm && AcmastForm->tag() == 9;
    QString sql = text("SELECT max(MS_NUM) FROM Facmast");
    Platform::Params params;
    if (underParent) {
        sql += text(" WHERE MS_FLW = :parent");
        params.set(text("parent"), CardNum);
    }
    dataset.field(text("MS_NUM")).setValue(nextNumber(m_connection, sql, params, CardNum + 1));
    dataset.field(text("MS_FLW")).setValue(CardNum);
    dataset.field(text("MS_CUR")).setValue(defaultCurrency(m_connection));
}

// Core::RebalanceListedAccounts applies these rules to the rows it writes without facmast.
void TDataModule1::facmastBeforePost(Platform::Dataset &dataset)
{
    for (const char *name : {"MS_BBAL", "MS_BBAL2", "MS_FLW", "MS_BLNG", "MS_MASAC", "Ms_SPrice",
                             "Ms_Classif"})
        zeroIfEmpty(dataset, name);
    Platform::Field &section = dataset.field(text("MS_TYPE"));
    if (!section.isNull()
        && std::find(FinalAccountSections.begin(), FinalAccountSections.end(), section.asInt())
               == FinalAccountSections.end())
        section.clear();
    dataset.field(text("MS_USER")).setValue(CurUserCode);
    facmastCalcFields(dataset);
}

void TDataModule1::facmastBeforeDelete(Platform::Dataset &dataset)
{
    const Platform::Params account{{text("p0"), dataset.field(text("MS_NUM")).value()}};
    m_connection.execute(text("DELETE FROM SalePrice WHERE AcNum = :p0"), account);
    m_connection.execute(text("DELETE FROM AcMCon WHERE AcNum = :p0"), account);
}

void TDataModule1::facmastCalcFields(Platform::Dataset &dataset)
{
    auto value = [&dataset](const char *name) { return dataset.field(text(name)).asFloat(); };
    setIfDifferent(dataset.field(text("MS_LBAL")),
                   value("MS_BBAL") + value("MS_DBBAL") - value("MS_CRBAL"));
    setIfDifferent(dataset.field(text("MS_LBAL2")),
                   value("MS_BBAL2") + value("MS_DBBAL2") - value("MS_CRBAL2"));
    const QDate last = dataset.field(text("MS_LDATE")).asDate();
    setIfDifferent(dataset.field(text("Days")),
                   last.isValid() ? QVariant(last.daysTo(QDate::currentDate())) : QVariant());
}

void TDataModule1::facmastAfterScroll(Platform::Dataset &dataset)
{
    if (!AcmastForm || refreshingCard || dataset.state() == Platform::DatasetState::Insert)
        return;
    const RefreshScope refreshing;
    if (QAcNames.isActive())
        QAcNames.close();
    QAcNames.open();
    if (!dataset.isEmpty())
        Core::RecalcAccountBalance();

    Core::AccountCardView::Shown shown;
    if (!dataset.isEmpty()) {
        shown.linkedAccount = dataset.field(text("MS_BLNG")).asFloat();
        shown.mainAccount = dataset.field(text("MS_MASAC")).asFloat();
        shown.maritalStatus = dataset.field(text("MaritalStatus")).asInt();
        shown.gender = dataset.field(text("Gender")).asInt();
        shown.commissionKindName = m_connection.scalar(
            text("SELECT SMNesbah.Name FROM Facmast JOIN SMNesbah ON SMNesbah.Num = Facmast.SMNesbah "
                 "WHERE Facmast.MS_NUM = :p"),
            {{text("p"), dataset.field(text("MS_NUM")).value()}}).toString();
    }
    shown.standardDateLabels = WorkType != 3;
    AcmastForm->accountShown(shown);
}

// ---------------------------------------------------------------- items

void TDataModule1::finmastNewRecord(Platform::Dataset &dataset)
{
    const QDate today = QDate::currentDate();
    dataset.field(text("M_bdate")).setValue(today);
    dataset.field(text("M_ldate")).setValue(today);
    dataset.field(text("M_type")).setValue(0);
    dataset.field(text("M_CUR")).setValue(defaultCurrency(m_connection));
    // A new member of a group item (card Tag 9) is numbered among the group's members and never
    // takes a number another item holds; a top-level item follows the largest number.
    const bool underGroup = InMstform && InMstform->tag() == 9 && CardNum != 0;
    const double number = underGroup
        ? double(Core::NextMemberItemNumber(m_connection, qint64(CardNum)))
        : nextNumber(m_connection, text("SELECT max(M_NUM) FROM Finmast"), {}, CardNum + 1);
    dataset.field(text("M_NUM")).setValue(number);
    dataset.field(text("M_FLW")).setValue(CardNum);
}

// Core::RebalanceListedItems applies these rules (and finmastCalcFields) to the rows it writes
// without finmast.
void TDataModule1::finmastBeforePost(Platform::Dataset &dataset)
{
    // A new item left without a name is dropped, unless document lines already use its number.
    if (dataset.state() == Platform::DatasetState::Insert
        && dataset.field(text("M_name")).asString().trimmed().isEmpty()
        && !m_connection.scalar(text("SELECT 1 FROM Fborder WHERE Or_InvNum = :p0 LIMIT 1"),
                                {{text("p0"), dataset.field(text("M_NUM")).value()}}).isValid())
        discardRow(dataset);
    for (const char *name : ItemColumnsZeroWhenEmpty)
        zeroIfEmpty(dataset, name);
    dataset.field(text("M_USER")).setValue(CurUserCode);
    finmastCalcFields(dataset);
}

void TDataModule1::finmastAfterPost(Platform::Dataset &dataset)
{
    if (!UseSubStores)
        return;
    const QVariant item = dataset.field(text("M_NUM")).value();
    if (m_connection.scalar(text("SELECT 1 FROM INVMAST WHERE INV_NUM = :item LIMIT 1"),
                            {{text("item"), item}}).isValid())
        return;
    QList<int> stores;
    if (AddAllSubInvToSenf) {
        Platform::Statement all(m_connection, text("SELECT INVN_NO FROM INVENTORY ORDER BY INVN_NO"));
        while (all.next())
            stores.append(all.value(0).toInt());
    } else if (MainInvNum != 0) {
        stores.append(MainInvNum);
    }
    if (stores.isEmpty())
        return;
    Core::DatasetTransaction tx(m_connection, {&INVMAST});
    ensureOpen(INVMAST);
    for (int store : std::as_const(stores)) {
        INVMAST.append();
        INVMAST.field(text("INV_NO")).setValue(store);
        INVMAST.post();
    }
    tx.commit();
}

void TDataModule1::finmastBeforeDelete(Platform::Dataset &dataset)
{
    m_connection.execute(text("DELETE FROM SalePrice WHERE InNum = :p0"),
                         {{text("p0"), dataset.field(text("M_NUM")).value()}});
}

void TDataModule1::finmastCalcFields(Platform::Dataset &dataset)
{
    for (const auto &[name, value] : itemCalculatedColumns(
             [&dataset](const char *name) { return dataset.field(text(name)).asFloat(); }))
        setIfDifferent(dataset.field(text(name)), value);
}

void TDataModule1::finmastAfterScroll(Platform::Dataset &dataset)
{
    if (!InMstform || refreshingCard || dataset.state() == Platform::DatasetState::Insert)
        return;
    const RefreshScope refreshing;
    ensureOpen(INVExpDate);
    Core::ItemCardView::Shown shown;
    if (!dataset.isEmpty()) {
        const QVariant item = dataset.field(text("M_NUM")).value();
        if (UseSubStores
            && !m_connection.scalar(text("SELECT 1 FROM INVMAST WHERE INV_NUM = :item LIMIT 1"),
                                    {{text("item"), item}}).isValid())
            Platform::messages().showMessage(text("أنت تستخدم المخازن الفرعية") + QLatin1Char('\n')
                                             + text("يجب تسجيل مخزن للصنف على الأقل"));
        shown.groupItemName = m_connection.scalar(text("SELECT M_name FROM Finmast WHERE M_NUM = :p0"),
                                                  {{text("p0"), dataset.field(text("M_FLW")).value()}})
                                  .toString();
        Core::RecalcItemBalance();
        shown.sizeType = dataset.field(text("M_SizeType")).asInt();
    }
    InMstform->itemShown(shown);
}

// ---------------------------------------------------------------- accounts list

namespace {

// Where a field of the list was found last: its place, the field and its name as the field
// holds it. The kept name shares the field's text, so no other name can come to lie where it
// lies while it is kept.
struct FieldPlace
{
    int place = -1;
    const Platform::Field *field = nullptr;
    QString name;
};

// The field named `name` of `dataset`, looked up by its name once and then found at its place
// while the same field, holding the same text, is there: a list reopened on another text may
// place its fields anew. Called for every field of every row, so the field is known again
// without comparing names; when it is not, the name is compared as written first, folding the
// case of both only when that fails.
Platform::Field *placedField(Platform::Dataset &dataset, const QString &name, FieldPlace &seen)
{
    if (seen.place >= 0 && seen.place < dataset.fieldCount()) {
        Platform::Field &field = dataset.fieldAt(seen.place);
        if (&field == seen.field && field.name().constData() == seen.name.constData())
            return &field;
        if (field.name() == name || field.name().compare(name, Qt::CaseInsensitive) == 0) {
            seen.field = &field;
            seen.name = field.name();
            return &field;
        }
    }
    Platform::Field *field = dataset.findField(name);
    seen.place = field ? field->index() : -1;
    seen.field = field;
    seen.name = field ? field->name() : QString();
    return field;
}

} // namespace

void TDataModule1::QAcMastLCalcFields(Platform::Dataset &dataset)
{
    // Called for every row the list reads: each field is found by its place after the first
    // row, and today is looked up once a second, not once a row.
    enum Name {
        IsGroup, StoredDesc, StoredMobile, Desc, Mobile, TotDebit, TotDebit2, TotCredit,
        TotCredit2, TotLastDate, StoredLDate, LastDate, Days, Number, Currency, Opening,
        Opening2, Final, Final2, BDbtBal, BCrdBal, LDbtBal, LCrdBal, BDbtBal2, BCrdBal2,
        LDbtBal2, LCrdBal2, Names
    };
    static const QString names[Names] = {
        QStringLiteral("IsGroup"), QStringLiteral("StoredDesc"), QStringLiteral("StoredMobile"),
        QStringLiteral("MS_DESC"), QStringLiteral("ms_mobile"), QStringLiteral("TotDebit"),
        QStringLiteral("TotDebit2"), QStringLiteral("TotCredit"), QStringLiteral("TotCredit2"),
        QStringLiteral("TotLastDate"), QStringLiteral("StoredLDate"), QStringLiteral("MS_LDATE"),
        QStringLiteral("Days"), QStringLiteral("MS_NUM"), QStringLiteral("MS_cur"),
        QStringLiteral("MS_BBAL"), QStringLiteral("MS_BBAL2"), QStringLiteral("MS_LBAL"),
        QStringLiteral("MS_LBAL2"), QStringLiteral("BDbtBal"), QStringLiteral("BCrdBal"),
        QStringLiteral("LDbtBal"), QStringLiteral("LCrdBal"), QStringLiteral("BDbtBal2"),
        QStringLiteral("BCrdBal2"), QStringLiteral("LDbtBal2"), QStringLiteral("LCrdBal2")};
    static std::array<FieldPlace, Names> places;
    auto find = [&dataset](Name name) { return placedField(dataset, names[name], places[name]); };
    auto set = [&find](Name name, const QVariant &value) {
        if (Platform::Field *field = find(name))
            field->setValue(value);
    };
    auto stored = [&find](Name name) {
        const Platform::Field *field = find(name);
        return field ? field->value() : QVariant();
    };
    auto number = [&dataset, &find](Name name) {
        const Platform::Field *field = find(name);
        return field ? field : &dataset.field(names[name]);   // a missing column throws
    };

    // A group account (one that has children) is marked in its name and mobile number.
    const bool group = stored(IsGroup).toBool();
    const QVariant name = stored(StoredDesc);
    set(Desc, group ? QVariant(QStringLiteral("+++ ") + name.toString().trimmed()
                               + QStringLiteral(" +++"))
                    : name);
    set(Mobile, group ? QVariant(QStringLiteral("+++++")) : stored(StoredMobile));

    // The last movement and the balances from the entries that are not cancelled; Days counts
    // to today each time the list is read, never the stored count.
    // The list's query joins every account's totals (TotDebit...); a text without them asks
    // for the account's own.
    Core::AccountTotals totals;
    if (const Platform::Field *debit = find(TotDebit)) {
        totals.debit = debit->value().toDouble();
        totals.debit2 = stored(TotDebit2).toDouble();
        totals.credit = stored(TotCredit).toDouble();
        totals.credit2 = stored(TotCredit2).toDouble();
        totals.lastDate = stored(TotLastDate);
    } else {
        totals = Core::accountTotals(number(Number)->asFloat());
    }
    const QVariant last = totals.lastDate.isValid() && !totals.lastDate.isNull()
        ? totals.lastDate : stored(StoredLDate);
    const QDate lastDate = Platform::Field::convert(Platform::SqlValue::dateFromStorage(last),
                                                    Platform::FieldType::DateTime).toDate();
    set(LastDate, lastDate.isValid() ? QVariant(lastDate) : QVariant());
    set(Days, lastDate.isValid() ? QVariant(lastDate.daysTo(todayThisSecond())) : QVariant());

    const bool local = number(Currency)->asInt() < 2;
    const double opening = number(Opening)->asFloat();
    const double opening2 = number(Opening2)->asFloat();
    const double final = opening + totals.debit - totals.credit;
    const double final2 = local ? 0 : opening2 + totals.debit2 - totals.credit2;
    set(Final, final);
    set(Final2, final2);
    // A balance of 0 or more is a debit; a negative one stays negative in the credit column.
    auto split = [&set](Name debitName, Name creditName, double balance) {
        set(debitName, balance >= 0 ? balance : 0.0);
        set(creditName, balance < 0 ? balance : 0.0);
    };
    split(BDbtBal, BCrdBal, opening);
    split(LDbtBal, LCrdBal, final);
    split(BDbtBal2, BCrdBal2, opening2);
    split(LDbtBal2, LCrdBal2, final2);
}

void TDataModule1::QAcMastLAfterClose(Platform::Dataset &dataset)
{
    if (AcmastListSortedSql)
        dataset.setSql(AcmastListSortedSql());
}

// ---------------------------------------------------------------- small tables

void TDataModule1::ClassifGrpNumChange(Platform::Field &field)
{
    Platform::Field &name = field.dataset().field(text("GrpName"));
    if (field.asFloat() == 0) {
        name.clear();
        return;
    }
    name.setValue(m_connection.scalar(text("SELECT MS_DESC FROM Facmast WHERE MS_NUM = :num"),
                                      {{text("num"), field.value()}}).toString());
}

void TDataModule1::AcLocationNewRecord(Platform::Dataset &dataset)
{
    dataset.field(text("Num")).setValue(
        nextNumber(m_connection, text("SELECT max(Num) FROM AcLocation"), {}, 1));
}

void TDataModule1::AcSLocationNewRecord(Platform::Dataset &dataset)
{
    const QVariant location = AcLocation.field(text("Num")).value();
    dataset.field(text("Num")).setValue(location);
    dataset.field(text("Num2")).setValue(
        nextNumber(m_connection, text("SELECT max(Num2) FROM AcSLocation WHERE Num = :num"),
                   {{text("num"), location}}, 1));
}

void TDataModule1::AcSLocation3NewRecord(Platform::Dataset &dataset)
{
    const QVariant location = AcSLocation.field(text("Num")).value();
    const QVariant subLocation = AcSLocation.field(text("Num2")).value();
    dataset.field(text("Num")).setValue(location);
    dataset.field(text("Num2")).setValue(subLocation);
    dataset.field(text("Num3")).setValue(
        nextNumber(m_connection,
                   text("SELECT max(Num3) FROM AcSLocation3 WHERE Num = :num AND Num2 = :num2"),
                   {{text("num"), location}, {text("num2"), subLocation}}, 1));
}

void TDataModule1::AcMConNewRecord(Platform::Dataset &dataset)
{
    // The highest contact number of the account + 1 (the count + 1 while none was removed).
    dataset.field(text("Num")).setValue(
        nextNumber(m_connection, text("SELECT max(Num) FROM AcMCon WHERE AcNum = :acc"),
                   {{text("acc"), facmast.field(text("MS_NUM")).value()}}, 1));
}
