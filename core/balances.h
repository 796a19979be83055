#pragma once

#include <QDate>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace Platform {
class Connection;
class Params;
}

namespace Core {

// The balances of accounts and items, each part in its own file: the totals of the accounts'
// journal lines and the statements of their figures (accountbalances.cpp), the rebuild of the
// accounts' stored figures (accountrebalance.cpp), the moved figures of a posting
// (journalchange.cpp), the items' moves and the rebuild of their stock figures
// (itembalances.cpp); what they share is in balances_p.h (balancesupport.cpp).

// ---- accounts' balances (accountbalances.cpp)

// The journal totals of one account over entries that are not cancelled: debit and credit sums
// in local currency and in the account's currency, and the latest entry date (one aggregate
// over the AcTran_Balance index; lines carry their entry's cancel mark and date).
struct AccountTotals
{
    double debit = 0;
    double credit = 0;
    double debit2 = 0;
    double credit2 = 0;
    QVariant lastDate;   // as stored, invalid when the account has no line
};
AccountTotals accountTotals(double account);

// The entry dates a balance counts: from `from` up to and including `to`; an invalid date leaves
// that end open.
struct LineDates
{
    QDate from;
    QDate to;
};
// accountTotals over the lines dated within `dates` (the last date is the latest among them).
AccountTotals accountTotals(double account, const LineDates &dates);

// The totals of the lines, within `dates`, of every account whose number `accountsSql` selects
// (a statement of one column, whose parameters are in `params`), added together.
AccountTotals accountsTotals(const QString &accountsSql, const Platform::Params &params,
                             const LineDates &dates);

// The totals of every account that has lines not cancelled, by account number, from one grouped
// query over the AcTran_Balance index: for each account what accountTotals gives for it.
QHash<double, AccountTotals> accountsTotals(const LineDates &dates = {});
// The local-currency debit and credit totals of every account with lines not cancelled up to
// `dates.to`, from one grouped pass over the AcTran_Balance index: `debit` and `credit` count
// every line up to the end, `periodDebit` and `periodCredit` only those from `dates.from` on
// (all of them when that date is invalid). What a trial balance of a period needs for its final
// balances and its movements at once.
struct PeriodTotals
{
    double debit = 0, credit = 0;
    double periodDebit = 0, periodCredit = 0;
};
QHash<double, PeriodTotals> accountsPeriodTotals(const LineDates &dates);
// That grouped query as a text to join into a list as "Tot", one row per account with lines:
// TotNum (the account), TotDebit and TotCredit; accountsTotalsColumns gives the rest.
QString accountsTotalsSql();
// Over a row `chart` of the chart (an alias of Facmast) joined to accountsTotalsSql as Tot, the
// account's totals as accountTotals gives them: TotDebit, TotDebit2, TotCredit, TotCredit2 and
// TotLastDate (empty without lines). The second-currency sums are read only for an account kept
// in another currency (MS_CUR 2 or more; empty for the others, which keep none), the last date
// by one look-up in the AcTran_Balance index.
QString accountsTotalsColumns(const QString &chart);
// Every account of the chart (Facmast.*) with its totals (as accountsTotalsColumns) and what
// RecalcAccountBalance also finds for it: SaleKey, SaleDate, SaleNum and PurchaseKey,
// PurchaseDate, PurchaseNum of its latest sales and purchase bill, LastEntry the entry number
// of its last movement, ChartKey its row's key; in account order.
QString accountsFiguresSql();
// The same, of the accounts whose stored figures (MS_DBBAL ... MS_LRCRD, compared as stored)
// are not those: the one statement of RebalanceAllAccounts, empty when the chart is in step.
QString accountsOutOfStepSql();

// ---- the rebuild of accounts' stored figures (accountrebalance.cpp)

// Rebuilds the stored totals of the current facmast row from the journal: debit and credit
// sums (local and account currency, the latter 0 for a local-currency account), the final
// balances, the last sales bill and purchase bill of the account (latest date, then highest
// number) and the last movement (latest entry date, then highest entry number); columns without
// a source keep their values. Posts the row when anything changed. Nothing when facmast is
// closed or empty.
void RecalcAccountBalance();

// RecalcAccountBalance for every account of the chart (facmast) at once: the figures of all the
// accounts come from a few grouped queries and only the accounts whose stored figures differ
// are posted, all in one transaction. `progress` (when given) is told how many accounts of the
// total have been looked at: none at the start, all once their figures are compared. Returns the number of accounts
// written. facmast is opened when closed and stays on the account it was on.
int RebalanceAllAccounts(const std::function<void(int done, int total)> &progress = {});

// RecalcAccountBalance for each of `accounts` together, without moving facmast, inside one
// transaction: one statement per few hundred accounts works out their figures (the totals of
// their lines, their last bills and last movements) and writes each account whose stored
// figures are out of step as facmast posts it (its post rules: empty opening balances and
// codes 0, a section that is no final-account section cleared, the user, the final balances
// and the days since the last movement), a column keeping what it holds where the value is the
// same; the columns the chart is indexed by are written only where a rule changes them. For
// batches that touch thousands of accounts. Returns the accounts facmast lacks, each once in
// the order given.
std::vector<double> RebalanceListedAccounts(const std::vector<double> &accounts);

// ---- the moved figures of a posting (journalchange.cpp)

// The journal lines of some entries about to change (written, removed, cancelled or restored),
// so that the stored figures of their accounts move by the change instead of being summed
// again from every line of the account. Made inside the writing transaction before the change,
// told the entries whose lines change (read as they are now) and the accounts lines will be
// added for, then applied once the change is written:
//
//     Core::JournalChange change;
//     change.addEntry(serial);
//     change.watch(accountsOfNewLines);
//     ... lines of that entry written, removed, cancelled or restored ...
//     Core::RebalanceAccounts(change.apply());
//
// An account whose stored figures were in step with its lines (listed in AcBalanced, which
// every other change of its lines, entry numbers, figures, number or currency leaves) gets
// what RecalcAccountBalance would store at that moment: its debit and credit totals moved by
// those of the entries' lines not cancelled now less before (rounded to the decimals of the
// amounts when the total and every amount lie on them, so that no error builds up), its last
// movement from
// the latest date of its lines (one look-up in the AcTran_Balance index; the entry number of
// that date read again only when a line the change took away held it), its last bills read
// again (one look-up each) and the chart's post rules, as RebalanceListedAccounts writes them.
// apply() returns every other watched account (not known to be in step, not in the chart, or
// with a line whose values cannot be added), each once, for the caller to re-balance. Nothing
// else may change lines of the watched accounts between watch() or addEntry() and apply().
class JournalChange
{
public:
    JournalChange();
    ~JournalChange();
    JournalChange(const JournalChange &) = delete;
    JournalChange &operator=(const JournalChange &) = delete;

    // The lines of entry `serial` as they are now, their accounts watched.
    void addEntry(qint64 serial);
    // Accounts lines will be added for.
    void watch(const std::vector<double> &accounts);
    void watch(double account);
    // Tells the change that every line its entries get until apply() is of an account watched
    // (lines written from a buffer whose accounts were watched): apply() then reads the
    // entries' lines again only when an account watched is in step.
    void watchedEveryLine();
    // Moves the figures of the watched accounts in step; returns the others.
    std::vector<double> apply();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// ---- the rebuild of another company file's balances (accountrebalance.cpp, itembalances.cpp)

// The balances of a company file other than the open company (`db`, inside the caller's
// transaction), each one grouped statement: every account's debit and credit totals and final
// balances from its journal lines not cancelled, as RebalanceAllAccounts figures them (the
// last-bill and last-movement marks are left as they are); and every stock item's in and out
// quantities and values, its final quantity and its store rows' final quantities from the lines
// of documents not cancelled (service items are left as they are). Return the rows changed.
int RebalanceAccountsOf(Platform::Connection &db);
int RebalanceItemsOf(Platform::Connection &db);

// ---- items' balances (itembalances.cpp)

// Rebuilds the stock figures of the current finmast row from the lines of documents that are
// not cancelled: with sub-stores, the opening quantity from the store rows, stray lines moved
// to the item's first store (lowest store number) and each store row's balance; each expiry
// row's in, out and balance; the in and out quantities, values and counts; the last purchase
// (its price is the cost; a customs declaration gives its landed cost) and the last sale;
// service items take their totals from sales and purchase bills. Posts what changed.
void RecalcItemBalance();

// RecalcItemBalance for each of `items` together, without moving finmast, inside one
// transaction: their figures come from a few grouped statements per few hundred items, and each
// item, store row and expiry row whose figures change is written as finmast (INVMAST,
// INVExpDate) posts it (the post rules applied to the row's values: empty prices, counts and
// opening 0, the user, the final quantity and count), the changed columns only. Stray lines are
// moved to the item's first store as RecalcItemBalance moves them. An item goes through finmast
// and RecalcItemBalance itself while finmast is being edited, or when, with sub-stores, it has no
// store row yet (its post gives it its stores). Returns the items finmast lacks, each once in the
// order given. While a DeferredItemRebalance exists, only notes the items and returns nothing.
std::vector<double> RebalanceListedItems(const std::vector<double> &items);

// Inside one transaction that saves many documents: while a DeferredItemRebalance exists,
// RecalcItemBalance and RebalanceListedItems only note their items, and finish() re-balances
// the noted items together, each once. Destroyed without finish(), it re-balances nothing (the transaction is
// being rolled back). An inner one leaves the work to the outermost.
class DeferredItemRebalance
{
public:
    DeferredItemRebalance();
    ~DeferredItemRebalance();
    DeferredItemRebalance(const DeferredItemRebalance &) = delete;
    DeferredItemRebalance &operator=(const DeferredItemRebalance &) = delete;
    void finish();

private:
    bool m_outermost;
};

// Opens DataModule1->QBillItems on the items of the current fbills document.
void OpenBillItems();

// Re-balances every item of the open QBillItems together (RebalanceListedItems; QBillItems is
// not opened here: a window opens it when editing starts, so the items a document had before an
// edit are re-balanced too). Nothing when it has no rows.
void RecalcBillItemsBalances();

} // namespace Core
