// The rebuild of the accounts' stored figures from their journal lines and bills: one account,
// a list of accounts, the whole chart, and every account of another company file.

#include "balances.h"
#include "balances_p.h"

#include "businessrules_p.h"
#include "datasettransaction.h"

#include "platform/clock.h"
#include "platform/datasetrow.h"
#include "platform/rounding.h"
#include "platform/sqlvalue.h"
#include "platform/storednumber.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace Core {

using namespace Rules;
using namespace Balancing;

namespace {

// accountTotals of an account in local currency, without the account-currency sums.
AccountTotals localTotals(double account)
{
    Platform::Statement statement(
        module().connection(),
        text("SELECT total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END), max(Tr_Date) FROM AcTran "
             "WHERE Tr_Deleted = 0 AND Tr_Num = :acc"));
    statement.bind({{text("acc"), account}});
    AccountTotals totals;
    if (statement.next()) {
        totals.debit = statement.value(0).toDouble();
        totals.credit = statement.value(1).toDouble();
        totals.lastDate = statement.value(2);
    }
    return totals;
}

// What RecalcAccountBalance finds for one account besides its totals.
struct AccountMarks
{
    bool sold = false;
    QVariant saleDate, saleNumber;
    bool bought = false;
    QVariant purchaseDate, purchaseNumber;
    QVariant lastEntry;   // entry number of the last movement
};

// The stored figures of an account that follow from its totals and marks, as (column, value):
// written only where they differ, the sums as onUnit stores them. `local` for an account in
// local currency; `opening` and `opening2` its opening balances.
QList<QPair<const char *, QVariant>> accountFigures(const AccountTotals &totals,
                                                  const AccountMarks &marks, bool local,
                                                  double opening, double opening2)
{
    const int decimals = module().LocalDecimals;
    const double debit = onUnit(totals.debit, decimals);
    const double credit = onUnit(totals.credit, decimals);
    const double debit2 = onUnit(totals.debit2, SecondDecimals);
    const double credit2 = onUnit(totals.credit2, SecondDecimals);
    QList<QPair<const char *, QVariant>> figures{
        {"MS_DBBAL", debit},
        {"MS_CRBAL", credit},
        {"MS_DBBAL2", local ? 0.0 : debit2},
        {"MS_CRBAL2", local ? 0.0 : credit2},
        {"MS_LBAL", opening + debit - credit},
        {"MS_LBAL2", local ? 0.0 : opening2 + debit2 - credit2},
    };
    if (marks.sold)
        figures += {{"MS_LDSALE", marks.saleDate}, {"MS_LRSALE", marks.saleNumber}};
    if (marks.bought)
        figures += {{"MS_LDPURE", marks.purchaseDate}, {"MS_LRPURE", marks.purchaseNumber}};
    if (!isNull(totals.lastDate))
        figures += {{"MS_LDATE", toDate(totals.lastDate)}, {"MS_LRCRD", marks.lastEntry}};
    return figures;
}

// Whether setIfDifferent would write `value` over the column of `type` holding `stored`; a
// stored value it cannot read counts as different (the row is then looked at through the chart).
bool differs(const QVariant &stored, const QVariant &value, Platform::FieldType type)
{
    try {
        const QVariant now = Platform::Field::convert(stored, type);
        const bool nowNull = isNull(now);
        const bool newNull = isNull(value);
        if (nowNull && newNull)
            return false;
        return nowNull || newNull || Platform::Field::convert(value, type) != now;
    } catch (const Platform::RuleError &) {
        return true;
    }
}

// Applies the figures to the current facmast row (being edited).
void setFigures(Platform::Dataset &chart, const QList<QPair<const char *, QVariant>> &figures)
{
    for (const auto &[name, value] : figures)
        setIfDifferent(chart.field(text(name)), value);
}

} // namespace

void RecalcAccountBalance()
{
    TDataModule1 &dm = module();
    Platform::Dataset &chart = dm.facmast;
    if (!chart.isActive() || chart.isEmpty())
        return;
    // Read and written in one transaction, so that no line written meanwhile is missed.
    DatasetTransaction tx(dm.connection(), {&chart});
    const double account = chart.field(text("MS_NUM")).asFloat();
    const bool local = chart.field(text("MS_CUR")).asInt() < 2;
    // An account in local currency stores no account-currency figures: its lines are summed
    // for the local amounts alone (half the work on an account of many lines).
    const AccountTotals totals = local ? localTotals(account) : accountTotals(account);
    AccountMarks marks;
    marks.sold = lastBill(1, account, &marks.saleDate, &marks.saleNumber);
    marks.bought = lastBill(3, account, &marks.purchaseDate, &marks.purchaseNumber);
    if (!isNull(totals.lastDate)) {
        // Among the entries of the latest date, the highest entry number.
        marks.lastEntry = dm.connection().scalar(
            text("SELECT max(d.Dl_rcrd) FROM AcTran t JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
                 "WHERE t.Tr_Num = :acc AND t.Tr_Deleted = 0 AND t.Tr_Date = :date"),
            {{text("acc"), account}, {text("date"), totals.lastDate}});
    }

    const bool wasEditing = chart.isEditing();
    chart.edit();
    setFigures(chart, accountFigures(totals, marks, local,
                                     chart.field(text("MS_BBAL")).asFloat(),
                                     chart.field(text("MS_BBAL2")).asFloat()));
    if (chart.isModified())
        chart.post();
    else if (!wasEditing)
        chart.cancel();
    if (keepsBalancedList(dm.connection()))
        markListedBalanced(dm.connection(), {account}, 0, 1);
    tx.commit();
}

int RebalanceAllAccounts(const std::function<void(int done, int total)> &progress)
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    Platform::Dataset &chart = dm.facmast;
    ensureOpen(chart);
    chart.checkBrowseMode();
    const Platform::Bookmark place = chart.bookmark();
    DatasetTransaction tx(db, {&chart});

    // The stored figures of every account beside what they should be: the statement keeps the
    // accounts whose stored figures differ as stored, which are then compared as the chart's
    // fields read them.
    QHash<QString, Platform::FieldType> typeOf;
    for (const char *name : StoredFigures)
        typeOf.insert(text(name), chart.field(text(name)).type());
    const int total = db.scalar(text("SELECT count(*) FROM Facmast")).toInt();
    if (progress)
        progress(0, total);
    std::vector<double> changed;
    QHash<double, std::pair<AccountTotals, AccountMarks>> figuresOf;
    {
        Platform::Statement accounts(db, accountsOutOfStepSql());
        QHash<QString, int> columnOf;
        for (int i = 0; i < accounts.columnCount(); ++i)
            columnOf.insert(accounts.columnName(i).toUpper(), i);
        auto at = [&](const char *name) { return accounts.value(columnOf.value(text(name).toUpper())); };
        while (accounts.next()) {
            const double account = at("MS_NUM").toDouble();
            AccountTotals totals;
            totals.debit = at("TotDebit").toDouble();
            totals.debit2 = at("TotDebit2").toDouble();
            totals.credit = at("TotCredit").toDouble();
            totals.credit2 = at("TotCredit2").toDouble();
            totals.lastDate = at("TotLastDate");
            AccountMarks marks;
            marks.sold = !isNull(at("SaleKey"));
            marks.saleDate = storedValue(at("SaleDate"));
            marks.saleNumber = at("SaleNum");
            marks.bought = !isNull(at("PurchaseKey"));
            marks.purchaseDate = storedValue(at("PurchaseDate"));
            marks.purchaseNumber = at("PurchaseNum");
            marks.lastEntry = at("LastEntry");
            const auto figures = accountFigures(totals, marks, at("MS_CUR").toInt() < 2,
                                                at("MS_BBAL").toDouble(), at("MS_BBAL2").toDouble());
            for (const auto &[name, value] : figures) {
                if (differs(storedValue(at(name)), value, typeOf.value(text(name)))) {
                    changed.push_back(account);
                    figuresOf.insert(account, {totals, marks});
                    break;
                }
            }
        }
    }
    // Only the accounts that differ are written, through the chart and its rules.
    int written = 0;
    bool readAgain = false;
    std::vector<double> passedOver;
    for (double account : changed) {
        // An account added since the chart was opened (by another user, or by a routine's SQL)
        // is found once the chart has read its rows again.
        if (!chart.locate(text("MS_NUM"), account)) {
            passedOver.push_back(account);
            if (readAgain)
                continue;
            readAgain = true;
            chart.requery();
            if (!chart.locate(text("MS_NUM"), account))
                continue;
            passedOver.pop_back();
        }
        chart.edit();
        const auto &[totals, marks] = figuresOf[account];
        setFigures(chart, accountFigures(totals, marks, chart.field(text("MS_CUR")).asInt() < 2,
                                         chart.field(text("MS_BBAL")).asFloat(),
                                         chart.field(text("MS_BBAL2")).asFloat()));
        if (chart.isModified()) {
            chart.post();
            ++written;
        } else {
            chart.cancel();
        }
    }
    // Every account of the chart now holds what its lines and bills give, but those passed over.
    if (keepsBalancedList(db)) {
        db.execute(text("INSERT OR IGNORE INTO AcBalanced (Account) SELECT MS_NUM FROM Facmast"));
        for (double account : passedOver)
            db.execute(text("DELETE FROM AcBalanced WHERE Account = :acc"),
                       {{text("acc"), account}});
    }
    tx.commit();
    chart.gotoBookmark(place);
    if (progress)
        progress(total, total);
    return written;
}

namespace Balancing {

// The post rules' empty code (isEmptyValue: null, or a text of blanks) of `name`.
QString emptySql(const char *name)
{
    const QString column = text("Facmast.") + text(name);
    return text("(") + column + text(" IS NULL OR (typeof(") + column + text(") = 'text' AND trim(")
        + column + text(", ' ' || char(9, 10, 11, 12, 13, 160)) = ''))");
}

// The post rules' empty code made 0 on `name`, as "name = ...".
QString zeroIfEmptySql(const char *name)
{
    return text(name) + text(" = CASE WHEN ") + emptySql(name) + text(" THEN 0 ELSE Facmast.")
        + text(name) + text(" END");
}

// A section that is no final-account section, the section as a whole number (a field's
// asLongLong: a fraction rounded, a text 0).
QString strangeSectionSql()
{
    QStringList sections;
    for (int section : FinalAccountSections)
        sections.append(QString::number(section));
    return text("(Facmast.MS_TYPE IS NOT NULL AND (CASE typeof(Facmast.MS_TYPE) "
                "WHEN 'integer' THEN Facmast.MS_TYPE WHEN 'real' "
                "THEN round(Facmast.MS_TYPE) ELSE 0 END) NOT IN (")
        + sections.join(text(", ")) + text("))");
}

// The figures of the accounts of the chart in `accountList` (a bound list), one row each: the
// row's key (ChartKey), the local-currency sums TotDebit and TotCredit (0 without lines), the
// second-currency sums TotDebit2 and TotCredit2 of an account kept in another currency (MS_CUR
// 2 or more; empty for the others), the latest date TotLastDate with its day LastDay and, among
// the entries of that date, the highest entry number LastEntry, and the keys SaleKey and
// PurchaseKey of the latest sales and purchase bill, as RecalcAccountBalance finds them. The
// lines of each account are read in one pass over the AcTran_Balance index, in account order.
QString listedFiguresSql(const QString &accountList)
{
    const QString lastDate = text("max(t.Tr_Date)");
    const QString foreign = text("CASE WHEN ifnull(c.MS_CUR, 0) >= 2 THEN (SELECT total(Tr_Amnt2) "
                                 "FILTER (WHERE Tr_type = %1)")
        + linesOfChartRow(text("c")) + text(") END");
    return text("SELECT c.rowid AS ChartKey, "
                "total(t.Tr_Amnt1) FILTER (WHERE t.Tr_type = 1) AS TotDebit, "
                "total(t.Tr_Amnt1) FILTER (WHERE t.Tr_type = 2) AS TotCredit, ")
        + foreign.arg(1) + text(" AS TotDebit2, ") + foreign.arg(2) + text(" AS TotCredit2, ")
        + lastDate + text(" AS TotLastDate, date(") + lastDate + text(") AS LastDay, ")
        + latestBill("rowid", 1, "c.MS_NUM") + text(" AS SaleKey, ")
        + latestBill("rowid", 3, "c.MS_NUM")
        + text(" AS PurchaseKey, (SELECT max(d.Dl_rcrd) FROM AcTran l JOIN AcDaly d "
               "ON d.Dl_SerNo = l.Tr_DlSerNo WHERE l.Tr_Num = c.MS_NUM AND l.Tr_Deleted = 0 "
               "AND l.Tr_Date = ")
        + lastDate
        + text(") AS LastEntry FROM Facmast c LEFT JOIN AcTran t ON t.Tr_Num = c.MS_NUM "
               "AND t.Tr_Deleted = 0 WHERE c.MS_NUM IN (")
        + accountList + text(") GROUP BY c.MS_NUM");
}

// The statement of RebalanceListedAccounts over the accounts of a bound list (`width`
// parameters, boundList; the user and today's date the two after them). It writes each listed
// account whose stored figures differ from its figures (accountFigures, compared as
// setIfDifferent compares them) with those figures and the chart's post rules
// (TDataModule1::facmastBeforePost with facmastCalcFields: empty opening balances and codes 0,
// the user, the final balances and the days from the last movement to today); a column keeps
// what it holds where the figure or rule gives the same value (a figure of a REAL or INTEGER
// column is stored as it would be kept, and is simply set). Of the columns the chart is indexed
// by, only those of `indexedRules` (IndexedRule flags) are written (every written row's index
// entries on them are then rewritten): their empty codes 0, a section that is no final-account
// section cleared.
QString indexedRulesSets(int indexedRules);

QString figuresRebalanceSql(const QString &figures, const RebalanceParameters &parameters,
                            int indexedRules);

QString listedRebalanceSql(size_t width, int indexedRules)
{
    auto parameter = [width](size_t after) -> QString {
        return text("?") + QString::number(width + after);
    };
    return figuresRebalanceSql(listedFiguresSql(boundList(width)),
                               {parameter(1), parameter(2), parameter(3), parameter(4)},
                               indexedRules);
}

// listedRebalanceSql with the accounts' figures from `figures` (a statement of one row per
// account with the columns of listedFiguresSql, its sums as summed or moved: written as onUnit
// stores them), the user, today's date and the local decimals from `parameters`.
QString figuresRebalanceSql(const QString &figures, const RebalanceParameters &parameters,
                            int indexedRules)
{
    const QString &user = parameters.user;
    const QString &today = parameters.today;
    const QString local = text("(round(ifnull(Facmast.MS_CUR, 0)) < 2)");
    const QString debit = onUnitSql(text("ifnull(F.TotDebit, 0)"), parameters.decimals,
                                    parameters.tolerance);
    const QString credit = onUnitSql(text("ifnull(F.TotCredit, 0)"), parameters.decimals,
                                     parameters.tolerance);
    const QString figureDebit2 = onUnitSql(text("ifnull(F.TotDebit2, 0)"), SecondDecimals);
    const QString figureCredit2 = onUnitSql(text("ifnull(F.TotCredit2, 0)"), SecondDecimals);
    const QString debit2 = text("(CASE WHEN ") + local + text(" THEN 0.0 ELSE ") + figureDebit2
        + text(" END)");
    const QString credit2 = text("(CASE WHEN ") + local + text(" THEN 0.0 ELSE ") + figureCredit2
        + text(" END)");
    const QString balance = text("(ifnull(Facmast.MS_BBAL, 0) + ") + debit + text(" - ") + credit
        + text(")");
    // The figure's second-currency balance (none for a local account), and the post rule's.
    const QString figureBalance2 = text("(CASE WHEN ") + local
        + text(" THEN 0.0 ELSE ifnull(Facmast.MS_BBAL2, 0) + ") + figureDebit2 + text(" - ")
        + figureCredit2 + text(" END)");
    const QString postedBalance2 = text("(ifnull(Facmast.MS_BBAL2, 0) + ") + debit2
        + text(" - ") + credit2 + text(")");
    const QString sold = text("F.SaleKey IS NOT NULL");
    const QString bought = text("F.PurchaseKey IS NOT NULL");
    const QString moved = text("F.TotLastDate IS NOT NULL");
    // The date or number of the latest bill, read by its key (only where there is one).
    auto bill = [](const char *column, const char *key) -> QString {
        return text("(SELECT %1 FROM Fbills WHERE rowid = F.%2)").arg(text(column), text(key));
    };
    const QString saleDate = bill("Bl_date", "SaleKey");
    const QString saleNumber = bill("Bl_num", "SaleKey");
    const QString purchaseDate = bill("Bl_date", "PurchaseKey");
    const QString purchaseNumber = bill("Bl_num", "PurchaseKey");
    const QString lastDate = text("F.LastDay");
    auto differs = [](const char *column, const QString &value) -> QString {
        return text("Facmast.") + text(column) + text(" IS NOT ") + value;
    };
    // The column set to `value` where `when` holds and the value differs.
    auto setIf = [&differs](const char *column, const QString &value,
                            const QString &when = QString()) -> QString {
        return text(column) + text(" = CASE WHEN ") + (when.isEmpty() ? QString() : when + text(" AND "))
            + differs(column, value) + text(" THEN ") + value + text(" ELSE Facmast.") + text(column)
            + text(" END");
    };
    const QString outOfStep = differs("MS_DBBAL", debit) + text(" OR ") + differs("MS_CRBAL", credit)
        + text(" OR ") + differs("MS_DBBAL2", debit2) + text(" OR ") + differs("MS_CRBAL2", credit2)
        + text(" OR ") + differs("MS_LBAL", balance) + text(" OR ")
        + differs("MS_LBAL2", figureBalance2) + text(" OR (") + sold + text(" AND (")
        + differs("MS_LDSALE", saleDate) + text(" OR ") + differs("MS_LRSALE", saleNumber)
        + text(")) OR (") + bought + text(" AND (") + differs("MS_LDPURE", purchaseDate)
        + text(" OR ") + differs("MS_LRPURE", purchaseNumber) + text(")) OR (") + moved
        + text(" AND (") + differs("MS_LDATE", lastDate) + text(" OR ")
        + differs("MS_LRCRD", text("F.LastEntry")) + text("))");
    // A number stored in a REAL or INTEGER column reads back the same whether it is kept or
    // written again.
    auto setTo = [](const char *column, const QString &value) -> QString {
        return text(column) + text(" = ") + value;
    };
    QStringList sets{setTo("MS_DBBAL", debit), setTo("MS_CRBAL", credit),
                     setTo("MS_DBBAL2", debit2), setTo("MS_CRBAL2", credit2),
                     setTo("MS_LBAL", balance), setTo("MS_LBAL2", postedBalance2),
                     setIf("MS_LDSALE", saleDate, sold), setIf("MS_LRSALE", saleNumber, sold),
                     setIf("MS_LDPURE", purchaseDate, bought),
                     setIf("MS_LRPURE", purchaseNumber, bought),
                     setIf("MS_LDATE", lastDate, moved), setIf("MS_LRCRD", text("F.LastEntry"), moved)};
    for (const char *name : {"MS_BBAL", "MS_BBAL2", "MS_MASAC", "Ms_SPrice", "Ms_Classif"})
        sets.append(zeroIfEmptySql(name));
    sets.append(text("MS_USER = ") + user);
    // The days from the last movement as the row then holds it (a day of text is its own date).
    auto daysTo = [&today](const QString &day) -> QString {
        return text("CAST(julianday(") + today + text(") - julianday(") + day
            + text(") AS INTEGER)");
    };
    sets.append(setTo("Days", text("(CASE WHEN ") + moved + text(" THEN ") + daysTo(lastDate)
                                  + text(" ELSE ") + daysTo(text("date(Facmast.MS_LDATE)"))
                                  + text(" END)")));
    if (indexedRules != 0)
        sets.append(indexedRulesSets(indexedRules));
    // Each account's figures worked out once (a figure is named several times).
    return text("WITH F AS MATERIALIZED (") + figures + text(") UPDATE Facmast SET ") + sets.join(text(", "))
        + text(" FROM F WHERE Facmast.rowid = F.ChartKey AND (") + outOfStep + text(")");
}

// Where the post rules change a column the chart is indexed by: an empty code (MS_FLW,
// MS_BLNG) or a section that is no final-account section (MS_TYPE).
QString indexedRulesCondition()
{
    return text("(") + emptySql("MS_FLW") + text(" OR ") + emptySql("MS_BLNG") + text(" OR ")
        + strangeSectionSql() + text(")");
}

// The IndexedRule flags of the chart row Facmast's columns the post rules change (0 for none).
QString indexedRulesOfRowSql()
{
    return text("(") + emptySql("MS_FLW") + text(" + 2 * ") + emptySql("MS_BLNG") + text(" + 4 * ")
        + strangeSectionSql() + text(")");
}

// The accounts of the chart whose indexed columns the post rules change (indexedRulesCondition),
// with the columns they change (indexedRulesOfRowSql), found through those columns' indexes: a
// code that is empty or a text, a section between or beyond the final-account sections; at most
// as many rows as the parameter ?1, an account named once for each of its odd columns.
QString oddIndexedCodesSql()
{
    QStringList odd;
    for (const char *code : {"MS_FLW", "MS_BLNG"})
        odd << text(code) + text(" IS NULL") << text(code) + text(" >= ''");
    int below = 0;
    for (int section : FinalAccountSections) {
        odd << (below == 0 ? text("MS_TYPE < %1").arg(section)
                           : text("MS_TYPE > %1 AND MS_TYPE < %2").arg(below).arg(section));
        below = section;
    }
    odd << text("MS_TYPE > %1").arg(below);
    QStringList each;
    for (const QString &condition : odd)
        each << text("SELECT MS_NUM, ") + indexedRulesOfRowSql()
                + text(" FROM Facmast WHERE ") + condition + text(" AND ")
                + indexedRulesCondition();
    return each.join(text(" UNION ALL ")) + text(" LIMIT ?1");
}

// The post rules on the columns the chart is indexed by of `indexedRules` (IndexedRule flags),
// as "column = ..." each.
QString indexedRulesSets(int indexedRules)
{
    QStringList sets;
    if (indexedRules & FollowedAccountRule)
        sets.append(zeroIfEmptySql("MS_FLW"));
    if (indexedRules & LinkedAccountRule)
        sets.append(zeroIfEmptySql("MS_BLNG"));
    if (indexedRules & SectionRule)
        sets.append(text("MS_TYPE = CASE WHEN ") + strangeSectionSql()
                    + text(" THEN NULL ELSE Facmast.MS_TYPE END"));
    return sets.join(text(", "));
}

} // namespace Balancing

std::vector<double> RebalanceListedAccounts(const std::vector<double> &accounts)
{
    TDataModule1 &dm = module();
    Platform::Connection &db = dm.connection();
    DatasetTransaction tx(db, {&dm.facmast});
    // A hundred bound accounts a statement, always as many (the last one repeated), so that the
    // connection prepares the one statement once: a short list (one entry's accounts) binds and
    // reads no more than that, a long one goes in parts.
    constexpr size_t Chunk = 100;
    const QString list = boundList(Chunk);
    // The re-balance with the post rules on those of the columns the chart is indexed by that
    // they change in the part (by IndexedRule flags): such a column is written (and every
    // written row's index entry on it with it) only in a part with an account the rules change
    // it on (rarely). Each made when first needed.
    static QString rebalance[AllRules + 1];
    // The accounts of the chart the rules would change (mostly none) with the columns they
    // change, when no more than a part: asked of the indexes at once rather than of each
    // listed row.
    static const QString oddSql = oddIndexedCodesSql();
    const size_t oddLimit = Chunk;
    std::optional<QHash<double, int>> odd{std::in_place};
    if (!accounts.empty()) {
        Platform::Statement chart(db, oddSql);
        chart.bindAt(1, qint64(oddLimit) + 1);
        size_t rows = 0;
        for (; chart.next(); ++rows)
            odd->insert(chart.value(0).toDouble(), chart.value(1).toInt());
        if (rows > oddLimit)
            odd.reset();
    }
    // Where the odd accounts are too many to read, the columns the rules would change on the
    // accounts of the part, asked of their rows with the number of them the chart has.
    static const QString present = text("SELECT count(*), max(") + emptySql("MS_FLW")
        + text(") + 2 * max(") + emptySql("MS_BLNG") + text(") + 4 * max(") + strangeSectionSql()
        + text(") FROM Facmast WHERE MS_NUM IN (") + list + text(")");
    static const QString presentAccounts = text("SELECT MS_NUM FROM Facmast WHERE MS_NUM IN (")
        + list + text(")");
    const QDate today = Platform::Clock::today();
    const bool keptList = !accounts.empty() && keepsBalancedList(db);
    QSet<double> absent;
    for (size_t at = 0; at < accounts.size(); at += Chunk) {
        std::vector<double> part(accounts.begin() + qsizetype(at),
                                 accounts.begin() + qsizetype(std::min(at + Chunk, accounts.size())));
        std::sort(part.begin(), part.end());
        part.erase(std::unique(part.begin(), part.end()), part.end());
        int rules = 0;
        std::optional<qint64> found;
        if (odd) {
            for (double account : part)
                rules |= odd->value(account);
        } else {
            Platform::Statement count(db, present);
            bindItems(count, accounts, at, Chunk);
            count.next();
            found = count.value(0).toLongLong();
            rules = count.value(1).toInt();
        }
        QString &rebalanceSql = rebalance[rules];
        if (rebalanceSql.isEmpty())
            rebalanceSql = listedRebalanceSql(Chunk, rules);
        Platform::Statement write(db, rebalanceSql);
        bindItems(write, accounts, at, Chunk);
        write.bindAt(int(Chunk) + 1, dm.CurUserCode);
        write.bindAt(int(Chunk) + 2, today);
        write.bindAt(int(Chunk) + 3, dm.LocalDecimals);
        write.bindAt(int(Chunk) + 4, unitTolerance(dm.LocalDecimals));
        // Every account of the part written: the chart has them all (what a save that posts
        // them mostly finds). Otherwise the accounts are read one by one where some are absent.
        const qint64 written = write.execute();
        if (keptList)
            markListedBalanced(db, accounts, at, Chunk);
        if (written != qint64(part.size()) && found.value_or(0) != qint64(part.size())) {
            QSet<double> inChart;
            Platform::Statement chart(db, presentAccounts);
            bindItems(chart, accounts, at, Chunk);
            while (chart.next())
                inChart.insert(chart.value(0).toDouble());
            for (double account : part)
                if (!inChart.contains(account))
                    absent.insert(account);
        }
    }
    tx.commit();
    std::vector<double> missing;
    for (double account : accounts)
        if (absent.remove(account))   // named once
            missing.push_back(account);
    return missing;
}

int RebalanceAccountsOf(Platform::Connection &db)
{
    Platform::TransactionGuard tx(db);
    db.execute(text("DROP TABLE IF EXISTS temp.RebalanceTotals"));
    db.execute(text("CREATE TEMP TABLE RebalanceTotals AS ") + accountsTotalsSql());
    db.execute(text("CREATE INDEX temp.RebalanceTotals_Num ON RebalanceTotals (TotNum)"));
    // The figures of accountFigures: a local-currency account keeps no second-currency sums.
    // The sums are stored on the unit as the company's own rebuild stores them: the local ones
    // on the decimals of that file's local currency.
    const QVariant fraction =
        db.hasTable(text("CurTypes"))
            ? db.scalar(text("SELECT Cur_Frctn FROM CurTypes WHERE Cur_Code = 1"))
            : QVariant();
    const int decimals = fraction.isValid() && !fraction.isNull() ? fraction.toInt() : 2;
    const QString total = text("ifnull((SELECT %1 FROM temp.RebalanceTotals "
                               "WHERE TotNum = Facmast.MS_NUM), 0)");
    const QString debit = onUnitSql(total.arg(text("TotDebit")), decimals);
    const QString credit = onUnitSql(total.arg(text("TotCredit")), decimals);
    const QString local = text("(ifnull(MS_CUR, 1) < 2)");
    const QString total2 = text("(SELECT total(CASE WHEN Tr_type = %1 THEN Tr_Amnt2 END) "
                                "FROM AcTran WHERE Tr_Num = Facmast.MS_NUM AND Tr_Deleted = 0)");
    const QString debit2 = onUnitSql(total2.arg(1), SecondDecimals);
    const QString credit2 = onUnitSql(total2.arg(2), SecondDecimals);
    const int changed = db.execute(
        text("UPDATE Facmast SET MS_DBBAL = ") + debit + text(", MS_CRBAL = ") + credit
        + text(", MS_DBBAL2 = CASE WHEN ") + local + text(" THEN 0 ELSE ") + debit2
        + text(" END, MS_CRBAL2 = CASE WHEN ") + local + text(" THEN 0 ELSE ") + credit2
        + text(" END, MS_LBAL = ifnull(MS_BBAL, 0) + ") + debit + text(" - ") + credit
        + text(", MS_LBAL2 = CASE WHEN ") + local + text(" THEN 0 ELSE ifnull(MS_BBAL2, 0) + ")
        + debit2 + text(" - ") + credit2 + text(" END"));
    db.execute(text("DROP TABLE temp.RebalanceTotals"));
    tx.commit();
    return changed;
}

} // namespace Core
