#pragma once

#include "documents/billsave.h"

#include "core/tacntkaed.h"

#include <QString>

#include <optional>

class TDataModule1;

namespace Documents {

// Expense bills (type 50): a supplier's invoice for expenses, one amount before VAT, its VAT and
// its total on the current row of DataModule1->fbills, spread over expense accounts by its lines
// in DataModule1->BlAcNext (FbExAcNext: Be_Next the expense account, Be_Amnt1 the amount in the
// bill's currency, Be_Amnt2 its local copy, Be_note the entry line's text). The routines read
// the lines from the dataset's rows, so lines being typed count.

// Adds to DataModule1.BlAcNext the name of a line's account (AcDesc) and its currency's name
// (CurDesc), and to fbills the name of its counter account (BlAcNextDesc); each once.
void AddExpenseLookupFields(TDataModule1 &dataModule);

// The sums of the lines' amounts: in the bill's currency rounded to its decimals, and in local
// currency rounded to the local decimals.
struct ExpenseSums
{
    double amount = 0;    // amnt1
    double local = 0;     // amnt2
    int lines = 0;        // lines with an account
};
ExpenseSums SumExpAmnts();

// Whether the lines add up to the bill's amount before tax Bl_ntotal.
bool ExpenseLinesMatch();

// The local copies of the bill (ApplyAmountTotals, Save) and of every line (Be_Amnt2): each
// line's amount at the bill's rate rounded to the local decimals; when the lines add up to the
// bill's amount, the largest line takes the remainder of the rounding so that the local amounts
// add up to the local net Bl_ntotal2. Lines are written back (held until the save).
void ExpTotals();

// What is proposed for the current line's amount: when it is 0 and the bill's amount is above
// the sum of the lines, the rest of the bill (rounded to its decimals); else nothing.
std::optional<double> ProposedExpenseAmount();

// The check of an expense line's account `account` against the bill's account: the bill's own
// account ("خطأ : رقم ح/المصروف = رقم ح/فاتورة المصروفات") or one missing from the chart
// ("رقم الحساب غير مسجل .. نقر مزدوج للبحث"); nothing when it may be used.
std::optional<QString> ExpenseAccountRefusal(double account);

// Saves the current expense bill. While it is being added or edited (BrowseMode false): its
// amounts, local copies and line amounts are recomputed (ExpTotals) and the local cash amount
// filled (Bl_CashAm2, with the cash settlement on); lines that do not add up to Bl_ntotal are
// refused ("مجموع مبالغ المصاريف لا يساوي مبلغ الفاتورة"), so is a line on the bill's own
// account, and a line account, the bill's account or the cash box that is not in the chart
// ("خطأ : لم أجد الحساب " and the number). Then Core::SaveDocument: the user's right, the
// account and rates, a total above 0, the number, the entry (Core::PostExpenseBillEntry, and the
// automatic payment voucher under the option) and the counter of a new bill, in one
// transaction. A stored bill that may not change is refused. Nothing is written on a refusal
// (RuleError with the message); the typed bill stays as it was.
void SaveExpenseBill(Core::TAcntKaed &kaed);

// Saves stored expense bill `serial` again as the maintenance tools do (Core::ResaveDocument).
std::optional<QString> ResaveExpenseBill(qint64 serial);

// The expense bill window's closing rules (CloseDocument); the last failing check gives the
// message: number ("رقم الفاتورة غير مسجل"), account ("رقم الحساب غير مسجل"), total ("مبلغ
// الفاتورة صفر لا يمكن تسجيلها"), lines ("ح المصروف غير مسجل").
BillCloseResult CloseExpenseBill(Core::TAcntKaed &kaed);

} // namespace Documents
