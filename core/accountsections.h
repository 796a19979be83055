#pragma once

#include <QHash>
#include <QList>
#include <QString>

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

} // namespace AccountSections
} // namespace Core
