#include "billsave.h"

#include "billtotals.h"
#include "dispatchsave.h"
#include "fuelsale.h"
#include "documentrules_p.h"
#include "documentsave.h"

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
    // A restaurant bill (class 3) saved again by the maintenance tools stays one: its minimum
    // charge and its payment kind (cash or card) are its own. A point-of-sale bill (class 4)
    // stays one too, so its own window keeps opening it.
    const int billClass = bill.field(text("Bl_Class")).asInt();
    const bool restaurant = billClass == 3;
    if (!restaurant && billClass != 4)
        setColumn(bill, "Bl_Class", 0);
    const bool cashBill = dm.BillCashAccount > 0 && billNumber("Bl_acno") == dm.BillCashAccount;
    if (!restaurant || cashBill)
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
    // Each item's cost read once, all through one prepared statement.
    Platform::Statement costOf(dm.connection(),
                               text("SELECT M_lprpr FROM Finmast WHERE M_NUM = ?1"));
    QHash<double, double> lastPurchase;
    double sale = 0, cost = 0;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const double number = lines.valueAt(row, item).toDouble();
        auto known = lastPurchase.constFind(number);
        if (known == lastPurchase.cend()) {
            costOf.reset();
            costOf.bindAt(1, number);
            known = lastPurchase.insert(number, costOf.next() ? costOf.value(0).toDouble() : 0);
        }
        const double purchasePrice = *known;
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
    RequireDocumentMayChange();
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
    // A dispatch (not an order) names itself in the bill's notes.
    CopySourceDocument(dispatch, {20, 21},
                       module().PrevDocType < 50 ? text("إرسالية ") : QString());
    ApplyBillTotals();
}

std::optional<QString> ResaveBill(qint64 serial)
{
    return Core::ResaveDocument(serial, {1, 2, 3, 4, 11, 13}, [](Core::TAcntKaed &kaed) {
        // A fuel-station sale is saved as its own window saves it.
        if (module().fbills.field(text("Bl_type")).asInt() == 1
            && module().fbills.field(text("Bl_Class")).asInt() == 1) {
            SaveFuelSale(kaed);
            return;
        }
        LoadBillAccounts();
        SaveBill(kaed);
    });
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
