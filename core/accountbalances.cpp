// The accounts' balances: the totals of their journal lines, one account or all of them, and the
// statements that give every account's figures beside its stored ones.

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

// The sums and last date of accountTotals over `where` (lines not cancelled, in `dates`).
QString totalsColumns()
{
    return text("total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
                "total(CASE WHEN Tr_type = 1 THEN Tr_Amnt2 END), "
                "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END), "
                "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt2 END), max(Tr_Date)");
}

// Lines not cancelled within `dates`; a date-time on the last day counts.
QString linesWithin(const LineDates &dates, Platform::Params &params)
{
    QString where = text(" WHERE Tr_Deleted = 0");
    if (dates.from.isValid()) {
        where += text(" AND Tr_Date >= :fromDate");
        params.set(text("fromDate"), dates.from);
    }
    if (dates.to.isValid()) {
        where += text(" AND Tr_Date < :afterDate");
        params.set(text("afterDate"), dates.to.addDays(1));
    }
    return where;
}

AccountTotals totalsFrom(const Platform::Statement &statement, int first)
{
    AccountTotals totals;
    totals.debit = statement.value(first).toDouble();
    totals.debit2 = statement.value(first + 1).toDouble();
    totals.credit = statement.value(first + 2).toDouble();
    totals.credit2 = statement.value(first + 3).toDouble();
    totals.lastDate = statement.value(first + 4);
    return totals;
}

} // namespace

AccountTotals accountTotals(double account)
{
    return accountTotals(account, LineDates{});
}

AccountTotals accountTotals(double account, const LineDates &dates)
{
    Platform::Params params{{text("acc"), account}};
    const QString where = linesWithin(dates, params);
    Platform::Statement statement(module().connection(),
                                  text("SELECT ") + totalsColumns() + text(" FROM AcTran") + where
                                      + text(" AND Tr_Num = :acc"));
    statement.bind(params);
    return statement.next() ? totalsFrom(statement, 0) : AccountTotals{};
}

AccountTotals accountsTotals(const QString &accountsSql, const Platform::Params &params,
                             const LineDates &dates)
{
    Platform::Params all = params;
    const QString where = linesWithin(dates, all);
    Platform::Statement statement(module().connection(),
                                  text("SELECT ") + totalsColumns() + text(" FROM AcTran") + where
                                      + text(" AND Tr_Num IN (") + accountsSql + text(")"));
    statement.bind(all);
    return statement.next() ? totalsFrom(statement, 0) : AccountTotals{};
}

QHash<double, AccountTotals> accountsTotals(const LineDates &dates)
{
    Platform::Params params;
    const QString where = linesWithin(dates, params);
    Platform::Statement statement(module().connection(),
                                  text("SELECT Tr_Num, ") + totalsColumns() + text(" FROM AcTran")
                                      + where + text(" AND Tr_Num IS NOT NULL GROUP BY Tr_Num"));
    statement.bind(params);
    QHash<double, AccountTotals> result;
    while (statement.next())
        result.insert(statement.value(0).toDouble(), totalsFrom(statement, 1));
    return result;
}

QHash<double, PeriodTotals> accountsPeriodTotals(const LineDates &dates)
{
    Platform::Params params;
    const QString where = linesWithin({QDate(), dates.to}, params);
    QString inPeriod = text("1");
    if (dates.from.isValid()) {
        // Compared as stored: the column's affinity would convert the bound date on every line.
        inPeriod = text("+Tr_Date >= :periodFrom");
        params.set(text("periodFrom"), dates.from);
    }
    Platform::Statement statement(
        module().connection(),
        text("SELECT Tr_Num, total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 1 AND %1 THEN Tr_Amnt1 END), "
             "total(CASE WHEN Tr_type = 2 AND %1 THEN Tr_Amnt1 END) FROM AcTran").arg(inPeriod)
            + where + text(" AND Tr_Num IS NOT NULL GROUP BY Tr_Num"));
    statement.bind(params);
    QHash<double, PeriodTotals> result;
    while (statement.next())
        result.insert(statement.value(0).toDouble(),
                      {statement.value(1).toDouble(), statement.value(2).toDouble(),
                       statement.value(3).toDouble(), statement.value(4).toDouble()});
    return result;
}

namespace Balancing {

// The totals of accountsTotalsSql: the local-currency debit and credit sums of every account,
// the only figures every line of an account is read for.
QString totalsSql()
{
    // Each line steps the one sum its side filters it into.
    return text("SELECT Tr_Num AS TotNum, "
                "total(Tr_Amnt1) FILTER (WHERE Tr_type = 1) AS TotDebit, "
                "total(Tr_Amnt1) FILTER (WHERE Tr_type = 2) AS TotCredit "
                "FROM AcTran WHERE Tr_Deleted = 0 AND Tr_Num IS NOT NULL GROUP BY Tr_Num");
}

// The lines not cancelled of the account of the chart row `chart`, as the end of a subquery.
QString linesOfChartRow(const QString &chart)
{
    return text(" FROM AcTran WHERE Tr_Num = ") + chart + text(".MS_NUM AND Tr_Deleted = 0");
}

// The latest date of the lines of the chart row `chart`: one look-up in the AcTran_Balance
// index, where max() over every line would compare the dates of them all. Read as the first of
// the lines in the index's order backwards, the same date as max() (a line without a date sorts
// last, so it is empty only when every line is) with less work per account than max()'s
// one-row aggregate.
QString lastDateOfChartRow(const QString &chart)
{
    return text("(SELECT Tr_Date") + linesOfChartRow(chart)
        + text(" ORDER BY Tr_Date DESC LIMIT 1)");
}

// Of the lines not cancelled of the chart row Facmast on the date `date`, with their entries
// (an entry gone leaves its lines' values empty), the `columns`: max(d.Dl_rcrd) the entry
// number of the account's last movement when `date` is its latest date, as RecalcAccountBalance
// finds it.
QString lastEntry(const QString &columns, const QString &date)
{
    return text("(SELECT ") + columns
        + text(" FROM AcTran t LEFT JOIN AcDaly d ON d.Dl_SerNo = t.Tr_DlSerNo "
               "WHERE t.Tr_Num = Facmast.MS_NUM AND t.Tr_Deleted = 0 AND t.Tr_Date = ")
        + date + text(")");
}

// accountsTotalsColumns with `lastDate` as the account's latest date.
QString totalsColumns(const QString &chart, const QString &lastDate)
{
    // The second-currency sums of an account kept in the local currency are never used.
    const QString foreign = text("CASE WHEN ifnull(") + chart
        + text(".MS_CUR, 0) >= 2 THEN (SELECT total(Tr_Amnt2) FILTER (WHERE Tr_type = %1)")
        + linesOfChartRow(chart) + text(") END");
    return text("Tot.TotDebit, ") + foreign.arg(1) + text(" AS TotDebit2, Tot.TotCredit, ")
        + foreign.arg(2) + text(" AS TotCredit2, ") + lastDate + text(" AS TotLastDate");
}

// The latest not cancelled bill of a type on the account `account` (latest date, then highest
// number), as lastBill finds it: its `columns` (its key, date or number, or date and number
// together), read from the Fbills_AccountBills index alone.
QString latestBill(const char *columns, int type, const char *account)
{
    return text("(SELECT %1 FROM Fbills WHERE Bl_acno = %3 AND Bl_type = %2 "
                "AND Deleted = 0 ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1)")
        .arg(text(columns))
        .arg(type)
        .arg(text(account));
}

// accountsFiguresSql, in account order.
QString figuresSql();

} // namespace Balancing

QString accountsTotalsColumns(const QString &chart)
{
    return totalsColumns(chart, lastDateOfChartRow(chart));
}

namespace Balancing {

// The stored figures the balances set, and the chart's columns they follow from with them.
const char *const StoredFigures[] = {"MS_DBBAL", "MS_CRBAL", "MS_DBBAL2", "MS_CRBAL2", "MS_LBAL",
                                     "MS_LBAL2", "MS_LDSALE", "MS_LRSALE", "MS_LDPURE", "MS_LRPURE",
                                     "MS_LDATE", "MS_LRCRD"};

QString outOfStepColumns()
{
    QStringList columns{text("Facmast.MS_NUM"), text("Facmast.MS_CUR"), text("Facmast.MS_BBAL"),
                        text("Facmast.MS_BBAL2")};
    for (const char *name : StoredFigures)
        columns.append(text("Facmast.") + text(name));
    return columns.join(text(", "));
}

// Of the chart row Facmast joined to the grouped totals as Tot, whether its stored figures may
// differ from those of its lines and bills (what RebalanceAllAccounts then compares as the
// chart's fields do): compared as stored, so that a figure the fields would read as the same
// value in another form is kept too. The figures found together (a bill's date and number, the
// last movement's date and entry, the second-currency sums) are compared at once with the one
// look-up that finds them; what keeps a figure as stored (no bill of the type, no dated line)
// is looked up only where the stored figures differ.
QString outOfStepCondition()
{
    const QString lines = linesOfChartRow(text("Facmast"));
    const QString lastDate = lastDateOfChartRow(text("Facmast"));
    const int decimals = module().LocalDecimals;
    const QString debit = onUnitSql(text("ifnull(Tot.TotDebit, 0)"), decimals);
    const QString credit = onUnitSql(text("ifnull(Tot.TotCredit, 0)"), decimals);
    const QString debit2 = onUnitSql(text("total(Tr_Amnt2) FILTER (WHERE Tr_type = 1)"),
                                     SecondDecimals);
    const QString credit2 = onUnitSql(text("total(Tr_Amnt2) FILTER (WHERE Tr_type = 2)"),
                                      SecondDecimals);
    auto billDiffers = [](int type, const char *date, const char *number) -> QString {
        return text("((Facmast.%1, Facmast.%2) IS NOT ").arg(text(date), text(number))
            + latestBill("Bl_date, Bl_num", type, "Facmast.MS_NUM") + text(" AND ")
            + latestBill("rowid", type, "Facmast.MS_NUM") + text(" IS NOT NULL)");
    };
    return text("Facmast.MS_DBBAL IS NOT ") + debit + text(" OR Facmast.MS_CRBAL IS NOT ")
        + credit + text(" OR Facmast.MS_LBAL IS NOT ifnull(Facmast.MS_BBAL, 0) + ") + debit
        + text(" - ") + credit
        + text(" OR (CASE WHEN ifnull(Facmast.MS_CUR, 0) < 2 THEN Facmast.MS_DBBAL2 IS NOT 0 "
                "OR Facmast.MS_CRBAL2 IS NOT 0 OR Facmast.MS_LBAL2 IS NOT 0 "
                "ELSE (Facmast.MS_DBBAL2, Facmast.MS_CRBAL2, Facmast.MS_LBAL2) IS NOT (SELECT ")
        + debit2 + text(", ") + credit2 + text(", ifnull(Facmast.MS_BBAL2, 0) + ") + debit2
        + text(" - ") + credit2 + lines + text(") END) OR ")
        + billDiffers(1, "MS_LDSALE", "MS_LRSALE") + text(" OR ")
        + billDiffers(3, "MS_LDPURE", "MS_LRPURE")
        + text(" OR ((Facmast.MS_LDATE, Facmast.MS_LRCRD) IS NOT ")
        + lastEntry(text("max(t.Tr_Date), max(d.Dl_rcrd)"), lastDate) + text(" AND ") + lastDate
        + text(" IS NOT NULL)");
}

QString figuresSql()
{
    // Every figure of an account worked out once.
    auto bill = [](const char *column, int type, const char *name) -> QString {
        return latestBill(column, type, "Facmast.MS_NUM") + text(" AS ") + text(name) + text(", ");
    };
    const QString sql = text("SELECT Facmast.*, ") + accountsTotalsColumns(text("Facmast"))
        + text(", ") + bill("Bl_date", 1, "SaleDate") + bill("Bl_num", 1, "SaleNum")
        + bill("Bl_date", 3, "PurchaseDate") + bill("Bl_num", 3, "PurchaseNum")
        + latestBill("rowid", 1, "Facmast.MS_NUM") + text(" AS SaleKey, ")
        + latestBill("rowid", 3, "Facmast.MS_NUM")
        + text(" AS PurchaseKey, Facmast.rowid AS ChartKey FROM Facmast LEFT JOIN (")
        + totalsSql() + text(") AS Tot ON Tot.TotNum = Facmast.MS_NUM");
    // Then, from its latest date, among the entries of that date the highest entry number, as
    // RecalcAccountBalance finds it.
    return text("WITH Figures AS MATERIALIZED (") + sql
        + text(") SELECT *, (SELECT max(d.Dl_rcrd) FROM AcTran t JOIN AcDaly d "
               "ON d.Dl_SerNo = t.Tr_DlSerNo WHERE t.Tr_Num = Figures.MS_NUM "
               "AND t.Tr_Deleted = 0 AND t.Tr_Date = Figures.TotLastDate) AS LastEntry "
               "FROM Figures ORDER BY MS_NUM");
}

} // namespace Balancing

QString accountsFiguresSql()
{
    return figuresSql();
}

QString accountsOutOfStepSql()
{
    // Every figure is read for the accounts found out of step alone; in step, an account costs
    // the look-ups of outOfStepCondition.
    const QString billFigures[] = {
        latestBill("Bl_date", 1, "Facmast.MS_NUM") + text(" AS SaleDate"),
        latestBill("Bl_num", 1, "Facmast.MS_NUM") + text(" AS SaleNum"),
        latestBill("Bl_date", 3, "Facmast.MS_NUM") + text(" AS PurchaseDate"),
        latestBill("Bl_num", 3, "Facmast.MS_NUM") + text(" AS PurchaseNum"),
        latestBill("rowid", 1, "Facmast.MS_NUM") + text(" AS SaleKey"),
        latestBill("rowid", 3, "Facmast.MS_NUM") + text(" AS PurchaseKey")};
    QStringList columns{outOfStepColumns(), accountsTotalsColumns(text("Facmast"))};
    for (const QString &bill : billFigures)
        columns.append(bill);
    columns.append(text("Facmast.rowid AS ChartKey"));
    columns.append(lastEntry(text("max(d.Dl_rcrd)"), lastDateOfChartRow(text("Facmast")))
                   + text(" AS LastEntry"));
    return text("SELECT ") + columns.join(text(", ")) + text(" FROM Facmast LEFT JOIN (")
        + totalsSql() + text(") AS Tot ON Tot.TotNum = Facmast.MS_NUM WHERE ")
        + outOfStepCondition() + text(" ORDER BY Facmast.MS_NUM");
}

QString accountsTotalsSql()
{
    return totalsSql();
}


} // namespace Core
