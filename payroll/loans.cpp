/*
 * Keeps the loan rows in step with the repayments deducted in salary rows, and sets the posting
 * rules of loans and advances. The sum of WR_GARAM in WRATB is the source; PayedAm and StillAm are
 * derived from it by rebalanceLoan, rebalanceLoans and the beforePost handler of the loans.
 * WQardRebal adds a refresh of the list and a message to rebalanceLoan. Two file-wide variables,
 * set by scoped LoanMessages and HeldLoanMessages objects, decide whether that message is shown,
 * dropped or queued.
 */
#include "loans.h"

#include "core/storableamount.h"
#include "core/tdm1f.h"
#include "personnel/tdm_workers.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/sqlvalue.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool employeeExists(Platform::Connection &connection, qint64 number)
{
    return connection.scalar(s("SELECT 1 FROM WORKER WHERE W_NUM = :n"), {{s("n"), number}})
        .isValid();
}

// A loan without salary rows gives 0, not NULL, through COALESCE.
double repaidBySalaries(Platform::Connection &connection, qint64 loan)
{
    return connection.scalar(s("SELECT COALESCE(Sum(WR_GARAM), 0) FROM WRATB "
                               "WHERE WR_QardNo = :q"), {{s("q"), loan}}).toDouble();
}

// PayedAm of a WQard row: what the salary rows naming it deducted.
const char *const RepaidSql =
    "(SELECT COALESCE(Sum(WR_GARAM), 0) FROM WRATB WHERE WR_QardNo = WQard.QNum)";

// The key of the row being posted, -1 for a new one.
qint64 ownKey(Platform::Dataset &d, const char *keyColumn)
{
    // An inserted row gets -1 even if its key field already holds a value, so that the "SenNo <>
    // :k" checks in beforePost do not leave out a stored row as if it were the one being posted.
    const Platform::Field &key = d.field(s(keyColumn));
    return key.isNull() || d.state() == Platform::DatasetState::Insert ? -1 : key.asLongLong();
}

} // namespace

qint64 nextLoanNumber(Platform::Connection &connection)
{
    return connection.scalar(s("SELECT COALESCE(max(QNum), 0) + 1 FROM WQard")).toLongLong();
}

void rebalanceLoans(Platform::Connection &connection, const QList<qint64> &loans)
{
    // Limits the placeholders of one statement: 1200 loans go out as 500, 500 and 200. The last,
    // shorter block gets a statement with just as many places as it has loans.
    constexpr qsizetype Width = 500;
    Platform::TransactionGuard tx(connection);
    for (qsizetype at = 0; at < loans.size(); at += Width) {
        const qsizetype count = std::min(Width, loans.size() - at);
        QStringList places;
        // Place 1 is the date, so the loan numbers start at ?2; the binding loop below uses the
        // same offset.
        for (qsizetype i = 0; i < count; ++i)
            places << QLatin1Char('?') + QString::number(i + 2);
        // The sum is a subquery tied to WQard.QNum, so one statement gives every matched loan its
        // own total. Numbers without a loan match no row, and a repeated number changes nothing.
        Platform::Statement update(connection,
                                   s("UPDATE WQard SET PayedAm = ") + s(RepaidSql)
                                       + s(", StillAm = COALESCE(QAmnt, 0) - ") + s(RepaidSql)
                                       + s(", LPayDate = ?1 WHERE QNum IN (")
                                       + places.join(s(", ")) + QLatin1Char(')'));
        update.bindAt(1, Platform::Clock::today());
        for (qsizetype i = 0; i < count; ++i)
            update.bindAt(int(i) + 2, loans.at(at + i));
        update.execute();
    }
    tx.commit();
}

std::optional<LoanBalance> rebalanceLoan(Platform::Connection &connection, qint64 loan)
{
    // Opened before the first read, so the lookup, the sum and the update belong to one
    // transaction. The early return for an unknown loan comes before anything is written.
    Platform::TransactionGuard tx(connection);
    const QVariant employee = connection.scalar(s("SELECT WNum FROM WQard WHERE QNum = :q"),
                                                {{s("q"), loan}});
    if (!employee.isValid())
        return std::nullopt;
    const double repaid = repaidBySalaries(connection, loan);
    // A loan of 1000 with 300 deducted gets PayedAm 300 and StillAm 700. An empty QAmnt counts as
    // 0 in the subtraction.
    connection.execute(s("UPDATE WQard SET PayedAm = :p, StillAm = COALESCE(QAmnt, 0) - :p, "
                         "LPayDate = :d WHERE QNum = :q"),
                       {{s("p"), repaid}, {s("d"), Platform::Clock::today()}, {s("q"), loan}});
    tx.commit();
    return LoanBalance{employee.toLongLong(), loan, repaid};
}

namespace {
// Both variables are restored by the destructors of their scoped objects, so nested scopes must
// end in reverse order.
bool loanMessagesShown = true;
HeldLoanMessages *heldLoanMessages = nullptr;
} // namespace

// The earlier flag is saved before it is replaced, so an inner scope hands back the setting of the
// outer one.
LoanMessages::LoanMessages(bool shown)
    : m_before(loanMessagesShown)
{
    loanMessagesShown = shown;
}

LoanMessages::~LoanMessages()
{
    loanMessagesShown = m_before;
}

HeldLoanMessages::HeldLoanMessages()
    : m_outer(heldLoanMessages)
{
    heldLoanMessages = this;
}

HeldLoanMessages::~HeldLoanMessages()
{
    heldLoanMessages = m_outer;
}

// The list is emptied before the first message appears. A text queued while a message is open
// therefore joins the new list and waits for the next show(), and the loop runs over a list nobody
// changes.
void HeldLoanMessages::show()
{
    const QStringList texts = std::exchange(m_texts, {});
    for (const QString &text : texts)
        Platform::messages().showMessage(text);
}

void WQardRebal(TDM_WORKERS &workers, qint64 loan)
{
    const std::optional<LoanBalance> balance = rebalanceLoan(workers.connection(), loan);
    if (!balance)
        return;
    // A loan being typed keeps what was typed; its save compares with the stored row.
    if (workers.WQard.isActive() && !workers.WQard.isEditing())
        workers.WQard.requery();
    // Tested only after the requery, so a run without messages still refreshes the list.
    if (!loanMessagesShown)
        return;
    const QString text = s("احتساب القرض") + QLatin1Char('\n') + s("رقم الموظف ")
        + QString::number(balance->employee) + QLatin1Char('\n') + s("رقم القرض ")
        + QString::number(balance->loan) + QLatin1Char('\n') + s("مبلغ مسدد ")
        + QLocale::c().toString(balance->repaid, 'f', 2);
    // With nested holders the innermost one receives the text; the outer ones do not see it.
    if (heldLoanMessages)
        heldLoanMessages->m_texts.append(text);
    else
        Platform::messages().showMessage(text);
}

void bindLoanRules(TDM_WORKERS &workers)
{
    Platform::Dataset &loans = workers.WQard;
    // Checking for the field first lets the rules be bound again without adding the lookup twice.
    if (!loans.findField(s("WorkerName")))
        loans.addLookupField(s("WorkerName"), s("WNum"), &workers.TWORKER, s("W_NUM"),
                             s("W_NAME"));
    loans.onNewRecord = [&workers](Platform::Dataset &d) {
        d.field(s("QNum")).setValue(nextLoanNumber(workers.connection()));
        d.field(s("QDate")).setValue(Platform::Clock::today());
    };
    loans.beforePost = [&workers](Platform::Dataset &d) {
        Platform::Connection &connection = workers.connection();
        // The number proposed by onNewRecord can be cleared before the post, so a blank one is
        // filled again here.
        if (d.field(s("QNum")).isNull())
            d.field(s("QNum")).setValue(nextLoanNumber(connection));
        const qint64 self = ownKey(d, "SenNo");
        const qint64 number = d.field(s("QNum")).asLongLong();
        // onNewRecord only proposes a number and does not reserve it. Another row may have taken
        // it by the time this one is posted, hence the check at the post itself.
        if (connection.scalar(s("SELECT 1 FROM WQard WHERE QNum = :q AND SenNo <> :k"),
                              {{s("q"), number}, {s("k"), self}}).isValid())
            throw Platform::RuleError(s("تكرار رقم القرض"));
        const qint64 employee = d.field(s("WNum")).asLongLong();
        if (!employeeExists(connection, employee))
            throw Platform::RuleError(s("رقم الموظف غير مسجل"));
        // Must come before the subtraction below, which reads QAmnt.
        for (const char *name : {"QAmnt", "KistAm", "PayedAm"})
            if (d.field(s(name)).isNull())
                d.field(s(name)).setValue(0.0);
        // Whatever was typed into PayedAm is overwritten: the salary rows decide. The sum is taken
        // for the loan number being posted.
        const double repaid = repaidBySalaries(connection, number);
        d.field(s("PayedAm")).setValue(repaid);
        d.field(s("StillAm")).setValue(d.field(s("QAmnt")).asFloat() - repaid);
        // Uses the StillAm just computed. A loan of 500 with 500 repaid has 0 left and may be
        // posted even if the employee has another open loan.
        if (d.field(s("StillAm")).asFloat() > 0
            && connection.scalar(s("SELECT 1 FROM WQard WHERE WNum = :w AND StillAm > 0 "
                                   "AND SenNo <> :k"),
                                 {{s("w"), employee}, {s("k"), self}}).isValid())
            throw Platform::RuleError(s("يوجد على الموظف غير مسدد، لا يمكن تسجيل قرض جديد"));
        if (d.field(s("USER_NO")).isNull())
            d.field(s("USER_NO")).setValue(workers.dm1f().CurUserCode.toInt());
        // Runs last so that it sees the amounts computed above as well as the typed ones.
        Core::RequireStorableAmounts(d, Core::AmountDecimals());
    };
}

void bindAdvanceRules(TDM_WORKERS &workers)
{
    Platform::Dataset &advances = workers.TWSOLAF;
    if (!advances.findField(s("WorkerName")))
        advances.addLookupField(s("WorkerName"), s("Ws_NUM"), &workers.TWORKER, s("W_NUM"),
                                s("W_NAME"));
    advances.beforePost = [&workers](Platform::Dataset &d) {
        if (!employeeExists(workers.connection(), d.field(s("Ws_NUM")).asLongLong()))
            throw Platform::RuleError(s("رقم الموظف غير مسجل"));
        if (!d.field(s("Ws_Date")).asDate().isValid())
            throw Platform::RuleError(s("يجب تسجيل تاريخ السلفة"));
        // Written as a negated "greater than" so that a value that is not a number is refused
        // along with 0 and negative amounts.
        if (!(d.field(s("Ws_Amnt")).asFloat() > 0))
            throw Platform::RuleError(s("يجب أن يكون مبلغ السلفة أكبر من صفر"));
        // Only an empty USER_NO is filled, so a later edit by someone else keeps the first user.
        if (d.field(s("USER_NO")).isNull())
            d.field(s("USER_NO")).setValue(workers.dm1f().CurUserCode.toInt());
        Core::RequireStorableAmounts(d, Core::AmountDecimals());
    };
}

} // namespace Payroll
