#include "billsave.h"

#include "billtotals.h"
#include "documentrules_p.h"

#include "core/documentedits.h"
#include "core/fixedaccounts.h"
#include "core/formlockrules.h"
#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/sqlvalue.h"
#include "platform/errors.h"

#include <QHash>
#include <QVariant>

namespace Documents {

using namespace Rules;

namespace {

double billNumber(const char *column)
{
    return module().fbills.field(text(column)).asFloat();
}

void setColumn(Platform::Dataset &dataset, const char *column, const QVariant &value)
{
    Platform::Field &field = dataset.field(text(column));
    if (!field.isNull() && field.value() == value)
        return;
    if (!dataset.isEditing())
        dataset.edit();
    field.setValue(value);
}

// The local amounts of the extra account lines of an asset sale: Be_Amnt2 := Be_Amnt1 at the
// bill's rate.
void fillExtraLineAmounts(double rate)
{
    Platform::Dataset &extra = module().BlAcNext;
    if (!extra.isActive() || extra.isEmpty())
        return;
    extra.first();
    while (!extra.eof()) {
        setColumn(extra, "Be_Amnt2", extra.field(text("Be_Amnt1")).asFloat() * rate);
        if (extra.isEditing())
            extra.post();
        extra.next();
    }
}

// The stamps of a bill being added or edited, before its save.
void stampBill()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    ApplyBillTotals();
    const int type = bill.field(text("Bl_type")).asInt();
    const bool foreign = bill.field(text("Bl_cur")).asInt() > 1;
    const double rate = foreign ? billNumber("Bl_CurPrice") : 1;
    setColumn(bill, "Bl_flag", 0);
    setColumn(bill, "Bl_Class", 0);
    const bool cashBill = dm.BillCashAccount > 0 && billNumber("Bl_acno") == dm.BillCashAccount;
    setColumn(bill, "Bl_HPay", cashBill ? 1 : 0);
    if (dm.BilPayAmnt && billNumber("Bl_CashAc") > 0 && billNumber("Bl_CashAm") > 0)
        setColumn(bill, "Bl_CashAm2", billNumber("Bl_CashAm") * rate);
    if (type == 11)
        fillExtraLineAmounts(rate);
    if (type == 1)
        setColumn(bill, "Bl_offer", BillProfit());
}

} // namespace

void LoadBillAccounts()
{
    TDataModule1 &dm = module();
    dm.BillCashAccount = Core::GetCashAccount();
    const double commission = Core::FixedAccount(22);
    dm.CommissionAccount = commission > 0 ? qint64(commission) : 0;
}

double BillProfit()
{
    TDataModule1 &dm = module();
    Platform::Dataset &lines = dm.fborder;
    if (!lines.isActive())
        return 0;
    const int item = lines.field(text("Or_InvNum")).index();
    const int quantity = lines.field(text("Or_qnt")).index();
    const int price = lines.field(text("Or_Prc11")).index();
    QHash<double, double> lastPurchase;
    double sale = 0, cost = 0;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const double number = lines.valueAt(row, item).toDouble();
        if (!lastPurchase.contains(number))
            lastPurchase.insert(number, dm.connection()
                                            .scalar(text("SELECT M_lprpr FROM Finmast "
                                                         "WHERE M_NUM = :i"),
                                                    {{text("i"), number}})
                                            .toDouble());
        const double purchasePrice = lastPurchase.value(number);
        if (purchasePrice <= 0)
            continue;
        const double qty = lines.valueAt(row, quantity).toDouble();
        cost += purchasePrice * qty;
        sale += lines.valueAt(row, price).toDouble() * qty;
    }
    return cost > 0 ? sale - cost : 0;
}

void SaveBill(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("SaveBill needs a bill"));
    dm.DocType = bill.field(text("Bl_type")).asInt();
    // A bill only browsed has nothing to save.
    if (dm.BrowseMode && !bill.isEditing() && !Core::HasDocumentEdits())
        return;
    // A stored bill that is locked, printed under a type that forbids changes after printing,
    // or dated in a closed period keeps what it is, whatever the window's buttons offered.
    if (!dm.NewRecordMode && bill.state() != Platform::DatasetState::Insert
        && !Platform::Dataset::isProvisionalKey(bill.currentKey())
        && !Core::DocumentMayChange(dm))
        throw Platform::RuleError(text("المستند مقفل ولا يمكن تعديله"));
    if (!dm.BrowseMode)
        stampBill();
    Core::SaveDocument(kaed);
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

void SaveBill(Core::TAcntKaed &kaed, qint64 sourceDispatch)
{
    TDataModule1 &dm = module();
    if (sourceDispatch <= 0) {
        SaveBill(kaed);
        return;
    }
    // The save and the marks are one transaction: a refusal of either leaves both undone and
    // the typed bill as it was.
    Platform::TransactionGuard tx(dm.connection());
    SaveBill(kaed);
    const qint64 bill = dm.fbills.field(text("Bl_SerNo")).asLongLong();
    const Platform::Params params{{text("b"), bill}, {text("d"), sourceDispatch}};
    dm.connection().execute(text("UPDATE Fbills SET BL_bill = :b WHERE Bl_SerNo = :d"), params);
    dm.connection().execute(text("UPDATE Fborder SET Or_bill = :b WHERE Or_BlSerNo = :d"),
                            params);
    tx.commit();
}

void StartBillFromDispatch(qint64 dispatch)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    Platform::Connection &db = dm.connection();
    Platform::Statement header(db, text("SELECT Bl_acno, Bl_name, Bl_adrs, Bl_taxno, Bl_cur, "
                                        "Bl_CurPrice, \"") + Core::accountCurrencyColumn()
                                       + text("\", Bl_AcCurPr, Bl_Project, Bl_num, Bl_date "
                                              "FROM Fbills WHERE Bl_SerNo = :s "
                                              "AND Bl_type IN (20, 21)"));
    header.bind({{text("s"), dispatch}});
    if (!header.next())
        throw Platform::RuleError(text(" خطأ : لم أجد السجل") + QString::number(dispatch));
    if (!bill.isEditing())
        bill.edit();
    const QDate dispatchDate = Platform::SqlValue::dateFromStorage(header.value(10)).toDate();
    if (bill.field(text("Bl_date")).asDate() < dispatchDate)
        bill.field(text("Bl_date")).setValue(dispatchDate);
    bill.post();
    bill.edit();
    const char *const copied[] = {"Bl_acno", "Bl_name", "Bl_adrs", "Bl_taxno", "Bl_cur",
                                  "Bl_CurPrice", nullptr, "Bl_AcCurPr", "Bl_Project"};
    for (int i = 0; i < 9; ++i) {
        const QString name = copied[i] ? text(copied[i]) : Core::accountCurrencyColumn();
        bill.field(name).setValue(header.value(i));
    }
    bill.field(text("Bl_order")).setValue(dispatch);
    if (dm.PrevDocType < 50)
        bill.field(text("Bl_note")).setValue(
            QString(text("إرسالية ") + header.value(9).toString() + QLatin1Char(' ')
                    + dispatchDate.toString(QStringLiteral("dd/MM/yyyy"))));
    bill.post();

    Platform::Dataset &lines = dm.fborder;
    if (!lines.isActive())
        lines.open();
    const QStringList columns = {
        text("Or_InvNum"), text("Or_desc"),   text("Or_unit"),    text("Or_SnfSize"),
        text("Or_Lenght"), text("Or_Height"), text("Or_Width"),   text("Or_Cntr"),
        text("Or_qnt"),    text("Or_qnt2"),   text("Or_prc"),     text("Or_prc2"),
        text("Or_descnt"), text("Or_total"),  text("Or_ExpDate"), text("Or_InvNo"),
        text("Or_OrigNo")};
    Platform::Statement source(db, text("SELECT ") + columns.join(text(", "))
                                       + text(" FROM Fborder WHERE Or_BlSerNo = :s "
                                              "ORDER BY Or_SerNo"));
    source.bind({{text("s"), dispatch}});
    while (source.next()) {
        lines.append();
        for (int i = 0; i < columns.size(); ++i)
            lines.field(columns.at(i)).setValue(source.value(i));
        lines.post();
    }
    ApplyBillTotals();
}

std::optional<QString> ResaveBill(qint64 serial)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive())
        bill.open();
    if (Core::HasDocumentEdits() || bill.isEditing())
        Core::DropDocumentEdits();
    if (!bill.filter().isEmpty())
        bill.setFilter(QString());
    const int type = bill.locate(text("Bl_SerNo"), serial)
        ? bill.field(text("Bl_type")).asInt() : 0;
    if (type != 1 && type != 2 && type != 3 && type != 4 && type != 11 && type != 13)
        return text(" خطأ : لم أجد السجل") + QString::number(serial);
    for (Platform::Dataset *detail : {&dm.fborder, &dm.BlAcNext, &dm.FBordSNo})
        if (!detail->isActive())
            detail->open();
    const bool browse = dm.BrowseMode;
    const bool adding = dm.NewRecordMode;
    dm.DocType = type;
    dm.BrowseMode = false;
    dm.NewRecordMode = false;
    LoadBillAccounts();
    try {
        Core::TAcntKaed kaed;
        SaveBill(kaed);
    } catch (const Platform::RuleError &error) {
        // What the re-save changed is dropped with the refusal.
        Core::DropDocumentEdits();
        dm.BrowseMode = browse;
        dm.NewRecordMode = adding;
        return error.userMessage();
    }
    dm.BrowseMode = browse;
    dm.NewRecordMode = adding;
    return std::nullopt;
}

int BillVoucherType(int type)
{
    switch (type) {
    case 1: case 4: case 11:
        return 57;
    case 2: case 3: case 13: case 130:
        return 58;
    default:
        return 0;
    }
}

BillCloseResult CloseBill(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    BillCloseResult result;
    if (!bill.isActive() || bill.isEmpty())
        return result;
    const bool adding = dm.NewRecordMode && !dm.BrowseMode;
    const bool changed = Core::HasDocumentEdits() || bill.isEditing();
    auto discard = [&](const QString &message) {
        Core::DropDocumentEdits();
        dm.BrowseMode = true;
        dm.NewRecordMode = false;
        result.message = message;
        return result;
    };
    if (adding && changed
        && (bill.field(text("Bl_num")).asString().trimmed().isEmpty()
            || billNumber("Bl_total") == 0)) {
        result.outcome = BillCloseResult::Discarded;
        return discard(text("بيانات الفاتورة غير كاملة") + QLatin1Char('\n')
                       + text("تم إلغائها"));
    }
    QString failed;
    if (bill.field(text("Bl_num")).asString().trimmed().isEmpty())
        failed = text("رقم الفاتورة غير مسجل");
    else if (billNumber("Bl_acno") == 0)
        failed = text("رقم الحساب غير مسجل");
    else if (billNumber("Bl_pay") == 0)
        failed = text("مبلغ الفاتورة صفر لا يمكن تسجيلها");
    if (!failed.isEmpty()) {
        if (adding) {
            result.outcome = BillCloseResult::Discarded;
            return discard(failed + QLatin1Char('\n') + text("سيتم إلغائها"));
        }
        // A stored bill is never deleted on closing: it stays as it was saved.
        result.outcome = changed ? BillCloseResult::Kept : BillCloseResult::Nothing;
        if (changed)
            return discard(failed);
        return result;
    }
    if (!dm.BrowseMode) {
        try {
            SaveBill(kaed);
            result.outcome = BillCloseResult::Saved;
        } catch (const Platform::RuleError &error) {
            result.outcome = BillCloseResult::Refused;
            return discard(error.userMessage());
        }
    }
    return result;
}

} // namespace Documents
