#pragma once

#include <QStringList>
#include <QtGlobal>

#include <optional>

class TDM_WORKERS;

namespace Platform {
class Connection;
}

namespace Payroll {

// What a loan re-balance found: the employee, the loan and the amount the salary rows repaid.
struct LoanBalance
{
    qint64 employee = 0;
    qint64 loan = 0;
    double repaid = 0;
};

// The number a new loan gets: the largest stored one + 1, 1 in an empty table.
qint64 nextLoanNumber(Platform::Connection &connection);

// Rebuilds the repaid (PayedAm, the sum of WR_GARAM of the salary rows naming the loan) and
// outstanding (StillAm = QAmnt - PayedAm) amounts of loan `loan` and dates it today (LPayDate),
// in one transaction (a savepoint inside the caller's). Returns nothing when the loan does not
// exist.
std::optional<LoanBalance> rebalanceLoan(Platform::Connection &connection, qint64 loan);

// rebalanceLoan of each of `loans` (the loans a run of many salary rows deducts from), a few
// hundred loans a statement, in one transaction (a savepoint inside the caller's).
void rebalanceLoans(Platform::Connection &connection, const QList<qint64> &loans);

// The loan re-balance of the personnel data module: rebalanceLoan, then the loan list re-read
// and "احتساب القرض" with the employee, the loan and the repaid amount shown (held while a
// HeldLoanMessages exists). A salary save or delete calls it inside its own transaction.
void WQardRebal(TDM_WORKERS &workers, qint64 loan);

// While one exists, WQardRebal re-balances without its message (a run over many rows).
class LoanMessages
{
public:
    explicit LoanMessages(bool shown);
    ~LoanMessages();
    LoanMessages(const LoanMessages &) = delete;
    LoanMessages &operator=(const LoanMessages &) = delete;

private:
    bool m_before;
};

// While one exists, the messages of WQardRebal wait for show(), which a save calls once its
// transaction is committed: the company file is not kept locked for the other workstations
// while the message waits for the person, and a save that fails (and rolls back) shows no
// repaid amount it did not store. Messages not shown are dropped with the holder.
class HeldLoanMessages
{
public:
    HeldLoanMessages();
    ~HeldLoanMessages();
    HeldLoanMessages(const HeldLoanMessages &) = delete;
    HeldLoanMessages &operator=(const HeldLoanMessages &) = delete;

    // Shows the held messages in the order they were made and forgets them.
    void show();

private:
    friend void WQardRebal(TDM_WORKERS &workers, qint64 loan);

    HeldLoanMessages *m_outer;
    QStringList m_texts;
};

// The rules of the loan dataset WQard (with the employee's name WorkerName): a new loan is numbered
// (largest + 1) and dated today; a post refuses a number another loan has ("تكرار رقم القرض"), an
// unknown employee ("رقم الموظف غير مسجل") and a second open loan of the employee ("يوجد على الموظف
// غير مسدد، لا يمكن تسجيل قرض جديد"; the loan being edited does not count against itself), stores
// empty amounts as 0, recomputes the repaid and outstanding amounts from the salary rows and stamps
// the first user.
void bindLoanRules(TDM_WORKERS &workers);

// The rules of the advances dataset TWSOLAF (with the employee's name WorkerName): a post needs a
// known employee, a date and an amount above 0, and stamps the first user.
void bindAdvanceRules(TDM_WORKERS &workers);

} // namespace Payroll
