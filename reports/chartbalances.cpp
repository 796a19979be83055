/*
 * Reads the chart of accounts into memory and works out each account's four figures, so that
 * reports can add up groups without further queries. Accounts are known by their position in the
 * vector from readChart(): childrenOf() and subTree() hand out such indexes, and ownFigures()
 * returns its figures in the same order. The vector must therefore not be sorted or shortened once
 * the other results exist.
 */
#include "chartbalances.h"

#include "core/balances.h"
#include "platform/connection.h"

#include <QSet>

namespace Reports {

namespace {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

std::vector<ChartAccount> readChart(Platform::Connection &company)
{
    std::vector<ChartAccount> chart;
    Platform::Statement rows(company,
                             QStringLiteral("SELECT MS_NUM, MS_DESC, MS_FLW, MS_BLNG, MS_PROJ, "
                                            "MS_BBAL, MS_LBAL, MS_DBBAL, MS_CRBAL, MS_DBAMNT, "
                                            "MS_DBAMNT2, MS_TYPE, MS_PRICE FROM Facmast "
                                            "ORDER BY MS_NUM"));
    while (rows.next()) {
        ChartAccount account;
        account.number = rows.value(0).toDouble();
        account.name = rows.value(1).toString();
        account.parent = rows.value(2);
        account.linked = rows.value(3);
        account.project = rows.value(4);
        account.opening = rows.value(5);
        account.final = rows.value(6);
        account.debit = rows.value(7);
        account.credit = rows.value(8);
        account.appropriation = rows.value(9);
        account.appropriation2 = rows.value(10);
        account.section = rows.value(11).toInt();
        account.kind = rows.value(12).toInt();
        chart.push_back(std::move(account));
    }
    return chart;
}

// An account with a null parent is entered nowhere. A parent number that no account carries still
// gets an entry, which subTree() meets only if it is asked for that number.
ChartChildren childrenOf(const std::vector<ChartAccount> &chart)
{
    ChartChildren children;
    for (int i = 0; i < int(chart.size()); ++i)
        if (!isNull(chart[size_t(i)].parent))
            children[chart[size_t(i)].parent.toDouble()].append(i);
    return children;
}

QList<int> subTree(double number, const std::vector<ChartAccount> &chart,
                   const ChartChildren &children)
{
    QList<int> found;
    QSet<int> seen;
    // The walk goes level by level. `seen` and the test against `number` keep a circle of parents
    // from listing an account twice or the starting account at all, and the depth limit ends the
    // walk after eight levels.
    QList<double> level{number};
    for (int depth = 1; depth <= 8 && !level.isEmpty(); ++depth) {
        QList<double> next;
        for (double parent : level) {
            const auto it = children.constFind(parent);
            if (it == children.cend())
                continue;
            for (int child : *it) {
                const double childNumber = chart[size_t(child)].number;
                if (childNumber == number || seen.contains(child))
                    continue;
                seen.insert(child);
                found.append(child);
                next.append(childNumber);
            }
        }
        level = next;
    }
    return found;
}

std::vector<AccountFigures> ownFigures(const std::vector<ChartAccount> &chart, int mode,
                                       const QDate &from, const QDate &to)
{
    std::vector<AccountFigures> own(chart.size());
    if (mode == 9) {
        for (size_t i = 0; i < chart.size(); ++i)
            own[i] = {chart[i].opening.toDouble(), chart[i].final.toDouble(),
                      chart[i].debit.toDouble(), chart[i].credit.toDouble()};
        return own;
    }
    // Only mode 2 passes a start date; the other modes pass a null QDate. An account without
    // journal lines gets zero totals from the hash, so its final balance is its opening one: 100
    // with lines of 50 debit and 30 credit ends at 120.
    const QHash<double, Core::PeriodTotals> totals =
        Core::accountsPeriodTotals({mode == 2 ? from : QDate(), to});
    for (size_t i = 0; i < chart.size(); ++i) {
        const Core::PeriodTotals lines = totals.value(chart[i].number);
        AccountFigures &figures = own[i];
        figures.opening = chart[i].opening.toDouble();
        figures.final = figures.opening + lines.debit - lines.credit;
        figures.debit = lines.periodDebit;
        figures.credit = lines.periodCredit;
    }
    return own;
}

} // namespace Reports
