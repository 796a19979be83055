#pragma once

#include <QDate>
#include <QStringList>

#include <vector>

class TDM_WORKERS;

namespace Payroll {

// The journal entries of salary rows: the accrual (type 251) and the payment (type 252). Each
// writes its AcDaly header and AcTran lines through the journal writer (Core::WriteKaedLines),
// stores the entry's serial in the row (WR_RCRD1, WR_RCRD2) and re-balances the accounts, in one
// transaction that first checks, on the stored row, that the row has no such entry yet (so two
// users posting one row make one entry). Every routine needs the entries right
// (Employees.Esthkak) and reads the row by its key WR_SERNO; the salary dataset TWRATB, when
// open, reads its rows again afterwards.
//
// Amounts: each credit is rounded to the local decimals (DataModule1->LocalDecimals) and the
// debit is their sum, so an entry balances to the last unit; a line whose amount is negative
// goes to the other side, a line of 0 is dropped, and an entry of 0 is refused. A line's
// foreign amount is in its own account's currency: 0 for a local account, the row's
// second-currency amount for an account in the income-tax currency (WTAX2.cur_code), else the
// local amount over that currency's rate on the entry date (2 decimals; a missing rate refuses
// the entry).

// Why an entry was refused: the messages, in the order the checks ran.
struct EntryRefusal
{
    QStringList messages;
};

// The accrual of salary row `row`: debit the project's salary account (WPROJ.acnum of the
// employee's work place), credit the employee's own account (WR_NUM) with SALAM + PAYAM − LATAM,
// his loan account (W_SOLAC; an instalment of an employee whose file names none is refused,
// saying where it is set) with the instalment WR_GARAM, and the income-tax account (Accnts
// role 14) with WR_TAXAM. Dated the last day of WR_MON of WR_YEAR (a weekly row: WR_UpDate);
// text "استحقاق راتب " month/year and the name. Returns the entry's serial; throws RuleError
// with every refusal on its own line when a check fails (nothing written).
qint64 postSalaryAccrual(TDM_WORKERS &workers, qint64 row);

// What the payment panel proposes: the amount to settle (WR_TASAM, WR_TASAM2) when above 0,
// else the net pay (WR_PAYAM, WR_PAYAM2).
struct PaymentProposal
{
    double local = 0;
    double foreign = 0;
};
PaymentProposal proposedPayment(TDM_WORKERS &workers, qint64 row);

// The payment of salary row `row` (accrued first): debit the employee's account, credit
// `payingAccount`, `local` (rounded to the local decimals) on both, dated `date`; `foreign` is the
// amount in the salary currency. The row keeps the amounts as its amount to settle. Refused:
// a row without an accrual, an amount of 0, an account facmast lacks.
qint64 postSalaryPayment(TDM_WORKERS &workers, qint64 row, const QDate &date, double local,
                         double foreign, double payingAccount);

enum class EntryKind { Accrual, Payment };

// Cancels the entry of `kind` of row `row`: the entry is marked cancelled, the row's mark
// cleared and the entry's accounts re-balanced, together. The accrual of a paid row is refused
// ("لا يمكن إلغاء قيد الاستحقاق قبل إلغاء قيد التسديد"). A mark whose entry is gone is cleared
// with "خطا: لم أجد القيد" and the serial shown. Returns the serial cancelled (0 when none).
qint64 cancelSalaryEntry(TDM_WORKERS &workers, qint64 row, EntryKind kind);

// What a batch of accruals did.
struct AccrualBatch
{
    int posted = 0;
    int alreadyPosted = 0;
    QStringList refused;   // "number name: why", one per row
};

// The accruals of `rows` (salary row keys): every row is checked first; rows already posted are
// left, refused rows listed (once, with their reasons); the others are posted in one transaction
// in which each account is re-balanced once.
AccrualBatch postSalaryAccruals(TDM_WORKERS &workers, const std::vector<qint64> &rows);

} // namespace Payroll
