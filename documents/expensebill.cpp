/*
 * Computes, checks and saves expense bills, whose lines in BlAcNext spread the bill's net amount
 * over expense accounts. ExpTotals works out the bill's totals and then each line's local amount,
 * and the save runs it before comparing the lines with the bill. Sums are kept in both the bill's
 * currency (Be_Amnt1) and the local one (Be_Amnt2). The routines share the current rows of the
 * data module, so the bill must be current and its lines loaded with it.
 */
#include "expensebill.h"

#include "amounttotals.h"
#include "billtotals.h"
#include "documentrules_p.h"
#include "documentsave.h"

#include "core/postings.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <vector>

namespace Documents {

using namespace Rules;

namespace {

double billNumber(const char *column)
{
    return module().fbills.field(text(column)).asFloat();
}

// Zero and negative numbers are refused without a query, so an account left blank as 0 counts as
// missing.
bool accountInChart(double account)
{
    return account > 0
        && module().connection().scalar(text("SELECT 1 FROM Facmast WHERE MS_NUM = :a"),
                                        {{text("a"), account}}).isValid();
}

// Written in fixed notation without decimals: 1234567890 would otherwise appear as 1.23457e+09.
QString missingAccount(double account)
{
    return text("خطأ : لم أجد الحساب ") + QString::number(account, 'f', 0);
}

// The lines, the one being typed posted when it has an account (a line just started stays).
Platform::Dataset &expenseLines()
{
    Platform::Dataset &lines = module().BlAcNext;
    if (!lines.isActive())
        lines.open();
    if (lines.isEditing() && lines.field(text("Be_Next")).asFloat() > 0)
        lines.checkBrowseMode();
    return lines;
}

} // namespace

// Each field is added only if it is not there yet, so windows and printing can all call this in
// any order.
void AddExpenseLookupFields(TDataModule1 &dm)
{
    if (!dm.BlAcNext.findField(text("AcDesc")))
        dm.BlAcNext.addLookupField(text("AcDesc"), text("Be_Next"), &dm.facmast, text("MS_NUM"),
                                   text("MS_DESC"));
    if (!dm.BlAcNext.findField(text("CurDesc")))
        dm.BlAcNext.addLookupField(text("CurDesc"), text("Be_Cur"), &dm.TCurType,
                                   text("Cur_Code"), text("Cur_Desc"));
    if (!dm.fbills.findField(text("BlAcNextDesc")))
        dm.fbills.addLookupField(text("BlAcNextDesc"), text("Bl_AcNext"), &dm.facmast,
                                 text("MS_NUM"), text("MS_DESC"));
}

// Rows are read by index, so the current line and anything being typed in it stay put. A row
// without an account adds to the amounts but not to the line count: 100 on account 501 and 50 on
// no account give one line and 150.
ExpenseSums SumExpAmnts()
{
    Platform::Dataset &lines = module().BlAcNext;
    ExpenseSums sums;
    if (!lines.isActive())
        return sums;
    const int account = lines.field(text("Be_Next")).index();
    const int amount = lines.field(text("Be_Amnt1")).index();
    const int local = lines.field(text("Be_Amnt2")).index();
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (lines.valueAt(row, account).toDouble() > 0)
            ++sums.lines;
        sums.amount += lines.valueAt(row, amount).toDouble();
        sums.local += lines.valueAt(row, local).toDouble();
    }
    // Rounded once after adding, which removes binary residue: 0.1 + 0.2 becomes exactly the
    // double for 0.3 at two decimals. ExpenseLinesMatch relies on this, since it compares with ==.
    const int decimals = currencyDecimals(module().fbills.field(text("Bl_cur")).asInt());
    sums.amount = Platform::roundTo(sums.amount, decimals);
    sums.local = Platform::roundTo(sums.local, module().LocalDecimals);
    return sums;
}

// Compares in the bill's currency, not the local one. With no lines the sum is 0, which matches
// only a net amount that rounds to 0.
bool ExpenseLinesMatch()
{
    return SumExpAmnts().amount == Platform::roundTo(billNumber("Bl_ntotal"),
                                                     currentAmountInput().decimals);
}

void ExpTotals()
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        return;
    // Must come before the lines are handled, because the bill's net amounts are read again below
    // to share out the local total.
    ApplyAmountTotals(AmountTyped::Save);
    Platform::Dataset &lines = expenseLines();
    // A line just started (no account yet) is left to be typed: the save computes them all.
    if (lines.isEmpty() || lines.isEditing())
        return;
    const AmountTotalsInput input = currentAmountInput();
    const int amountIndex = lines.field(text("Be_Amnt1")).index();
    std::vector<double> amounts;
    for (int row = 0; row < lines.recordCount(); ++row)
        amounts.push_back(lines.valueAt(row, amountIndex).toDouble());
    // The bill's local net is handed over only when the lines add up to its net. With a net of 200
    // and lines of 100 and 60, no total is given, as 40 is still to be entered. A bill not in a
    // foreign currency uses rate 1.
    const std::vector<double> local = localLineAmounts(
        amounts, input.foreign ? input.rate : 1, input.localDecimals,
        ExpenseLinesMatch() ? std::optional<double>(billNumber("Bl_ntotal2")) : std::nullopt);
    const int localIndex = lines.field(text("Be_Amnt2")).index();
    // Writing moves the current row, so its position is kept and restored at the end. Positions
    // count from 1 and the loop from 0, hence row + 1.
    const int current = lines.recNo();
    for (int row = 0; row < lines.recordCount(); ++row) {
        // A line that already holds its amount is skipped, so it is not edited and posted for
        // nothing; an empty amount is written even when the result is 0.
        const QVariant stored = lines.valueAt(row, localIndex);
        if (!stored.isNull() && stored.toDouble() == local[size_t(row)])
            continue;
        lines.setRecNo(row + 1);
        lines.edit();
        lines.field(text("Be_Amnt2")).setValue(local[size_t(row)]);
        lines.post();
    }
    if (current > 0 && current <= lines.recordCount())
        lines.setRecNo(current);
}

// Proposes what is left of the bill for a line whose amount is still 0: a net of 1000 with 600 on
// the lines gives 400. Nothing is proposed once the lines reach or exceed the net.
std::optional<double> ProposedExpenseAmount()
{
    Platform::Dataset &lines = module().BlAcNext;
    if (!lines.isActive() || lines.field(text("Be_Amnt1")).asFloat() != 0)
        return std::nullopt;
    const double net = billNumber("Bl_ntotal");
    const ExpenseSums sums = SumExpAmnts();
    if (net <= sums.amount)
        return std::nullopt;
    return Platform::roundTo(net - sums.amount, currentAmountInput().decimals);
}

// The comparison with the bill's own account comes first, so that account gets its own message
// even if it is missing from the chart.
std::optional<QString> ExpenseAccountRefusal(double account)
{
    if (account == billNumber("Bl_acno"))
        return text("خطأ : رقم ح/المصروف = رقم ح/فاتورة المصروفات");
    if (!accountInChart(account))
        return text("رقم الحساب غير مسجل .. نقر مزدوج للبحث");
    return std::nullopt;
}

void SaveExpenseBill(Core::TAcntKaed &kaed)
{
    TDataModule1 &dm = module();
    Platform::Dataset &bill = dm.fbills;
    if (!bill.isActive() || bill.isEmpty())
        throw Platform::DatabaseError(QString(), QStringLiteral("SaveExpenseBill needs a bill"));
    // Set even when no save follows, so DocType matches the current bill after a return that
    // writes nothing.
    dm.DocType = bill.field(text("Bl_type")).asInt();
    if (!DocumentNeedsSave())
        return;
    RequireDocumentMayChange();
    // These checks run only outside browse mode; a bill that needs saving while BrowseMode is set
    // goes straight to Core::SaveDocument.
    if (!dm.BrowseMode) {
        if (bill.isEditing())
            bill.post();
        // Also posts a line still being typed if it has an account, so it has to run before the
        // lines are compared with the bill.
        ExpTotals();
        if (!ExpenseLinesMatch())
            throw Platform::RuleError(text("مجموع مبالغ المصاريف لا يساوي مبلغ الفاتورة"));
        const double partner = billNumber("Bl_acno");
        if (partner > 0 && !accountInChart(partner))
            throw Platform::RuleError(missingAccount(partner));
        Platform::Dataset &lines = expenseLines();
        const int accountIndex = lines.field(text("Be_Next")).index();
        // A line without an account is refused as well, since accountInChart rejects 0. The first
        // failing line stops the save.
        for (int row = 0; row < lines.recordCount(); ++row) {
            const double account = lines.valueAt(row, accountIndex).toDouble();
            if (account == partner)
                throw Platform::RuleError(text("خطأ : رقم ح/المصروف = رقم ح/فاتورة المصروفات"));
            if (!accountInChart(account))
                throw Platform::RuleError(missingAccount(account));
        }
        const double cashBox = billNumber("Bl_CashAc");
        const double cash = billNumber("Bl_CashAm");
        if (dm.BilPayAmnt && cashBox > 0 && cash > 0) {
            if (!accountInChart(cashBox))
                throw Platform::RuleError(missingAccount(cashBox));
            // The cash paid is stored in local currency too: 100 at a rate of 3.75 gives 375. The
            // bill is put in edit only when the stored value is empty or different.
            const AmountTotalsInput input = currentAmountInput();
            const double local =
                Platform::roundTo(cash * (input.foreign ? input.rate : 1), input.localDecimals);
            if (bill.field(text("Bl_CashAm2")).isNull()
                || bill.field(text("Bl_CashAm2")).asFloat() != local) {
                if (!bill.isEditing())
                    bill.edit();
                bill.field(text("Bl_CashAm2")).setValue(local);
            }
        }
    }
    // The modes change only after the save has returned; if it throws, a bill being added or
    // changed keeps its modes and still counts as needing a save.
    Core::SaveDocument(kaed);
    dm.BrowseMode = true;
    dm.NewRecordMode = false;
}

std::optional<QString> ResaveExpenseBill(qint64 serial)
{
    return Core::ResaveDocument(serial, {50}, SaveExpenseBill);
}

BillCloseResult CloseExpenseBill(Core::TAcntKaed &kaed)
{
    return CloseDocument(
        kaed,
        [] {
            Platform::Dataset &bill = module().fbills;
            // Each later check overwrites the message of an earlier one, so the last failure is
            // shown: a bill with neither number nor amount reports the amount. An empty result
            // means the bill can be saved.
            QString failed;
            if (bill.field(text("Bl_num")).asFloat() == 0)
                failed = text("رقم الفاتورة غير مسجل");
            if (billNumber("Bl_acno") == 0)
                failed = text("رقم الحساب غير مسجل");
            if (billNumber("Bl_pay") == 0)
                failed = text("مبلغ الفاتورة صفر لا يمكن تسجيلها");
            if (SumExpAmnts().lines == 0)
                failed = text("ح المصروف غير مسجل");
            return failed;
        },
        SaveExpenseBill);
}

} // namespace Documents
