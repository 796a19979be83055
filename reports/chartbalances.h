#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace Platform {
class Connection;
}

namespace Reports {

// The chart of accounts read once with what the balance reports need of each account, and the
// figures of every account by balance mode from one grouped pass over the journal: the shared
// ground of the trial balance and the final accounts.
//
//     const std::vector<ChartAccount> chart = readChart(company);
//     const ChartChildren children = childrenOf(chart);
//     const std::vector<AccountFigures> own = ownFigures(chart, 2, from, to);
//     AccountFigures group = own[i];
//     for (int below : subTree(chart[i].number, chart, children))
//         group += own[size_t(below)];

// The four figures of an account: opening and final balance (debit above 0), debit and credit.
struct AccountFigures
{
    double opening = 0, final = 0, debit = 0, credit = 0;

    AccountFigures &operator+=(const AccountFigures &other)
    {
        opening += other.opening;
        final += other.final;
        debit += other.debit;
        credit += other.credit;
        return *this;
    }
};

struct ChartAccount
{
    double number = 0;
    QString name;
    QVariant parent, linked, project;
    QVariant opening, final, debit, credit;   // stored
    QVariant appropriation, appropriation2;
    int section = 0;   // MS_TYPE: the final-account section
    int kind = 0;      // MS_PRICE: 1 accumulated depreciation, 2 depreciation instalments
};

using ChartChildren = QHash<double, QList<int>>;

// The chart in account order.
std::vector<ChartAccount> readChart(Platform::Connection &company);

// The accounts below each account by MS_FLW (the `parent` of the chart rows), as indexes into
// the chart.
ChartChildren childrenOf(const std::vector<ChartAccount> &chart);

// The sub-tree of `number` down to eight levels below it, each account once, itself left out.
QList<int> subTree(double number, const std::vector<ChartAccount> &chart,
                   const ChartChildren &children);

// Each account's own figures by balance mode: 9 the stored figures; 1 the stored opening with
// the lines up to `to`; 2 the same final balance with the debit and credit of the lines from
// `from` to `to` only. Modes 1 and 2 read the journal in one grouped pass.
std::vector<AccountFigures> ownFigures(const std::vector<ChartAccount> &chart, int mode,
                                       const QDate &from, const QDate &to);

} // namespace Reports
