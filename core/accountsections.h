#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace Platform {
class Connection;
}

namespace Core {

// The final-account sections of the chart (Facmast.MS_TYPE): 1 trading, 2 profit and loss,
// 3 revenues and expenses, 11 fixed assets, 12 current assets, 21 fixed liabilities, 22 current
// liabilities. An account without a section of its own is in its parent's, up through MS_FLW,
// as the final accounts count it in its group's figures: the section an account has in the final
// accounts is its own, else that of the nearest account above it that has one.
//
// Worked out by one recursive query over the chart, however many accounts it holds:
//
//     db.execute("UPDATE Facmast SET MS_BBAL = 0 WHERE MS_NUM IN ("
//                + AccountSections::accountsIn("main", {1, 2, 3}) + ")");
namespace AccountSections {

inline constexpr int Trading = 1;
inline constexpr int ProfitAndLoss = 2;
inline constexpr int RevenuesAndExpenses = 3;

// Whether `section` is one of the seven sections (any other value is an empty section).
bool isSection(int section);

// A query of two columns over the chart `schema`.Facmast ("main", or the name a file is attached
// by): MS_NUM and section, one row for each account that has a section, its own or inherited.
// For a statement on the connection that holds that schema.
QString sectionsQuery(const QString &schema);

// A query of one column, MS_NUM, of the accounts of `schema`.Facmast whose section is one of
// `sections`; it selects nothing when `sections` is empty.
QString accountsIn(const QString &schema, const QList<int> &sections);

// Every account's section by account number (accounts without one are left out), read from the
// chart `schema`.Facmast of `db` by one query. Throws DatabaseError.
QHash<double, int> sectionsOf(Platform::Connection &db, const QString &schema = QStringLiteral("main"));

// The section of an account whose own MS_TYPE is `own` and which is placed under `parent` (none
// when empty) in the chart Facmast of `db`: `own` when it is a section, else that of the nearest
// account above it that has one; 0 when none has. One query. Throws DatabaseError.
int sectionUnder(Platform::Connection &db, int own, std::optional<double> parent);

// One account of a chart held in memory: its number, the account it is placed under (none
// when empty) and its own MS_TYPE.
struct PlacedAccount
{
    double number = 0;
    std::optional<double> parent;
    int own = 0;
};

// The section each account of `chart` has, by the same rule as sectionsQuery, in the order of
// `chart`; 0 for an account without one. For a chart read once and changed in memory (accounts
// moved under another group for one report).
std::vector<int> sectionsIn(const std::vector<PlacedAccount> &chart);

} // namespace AccountSections
} // namespace Core
