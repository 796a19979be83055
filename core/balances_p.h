#pragma once

// What the files of the balances share (accountbalances.cpp, accountrebalance.cpp,
// itembalances.cpp, journalchange.cpp, with balancesupport.cpp): not for use elsewhere.

#include "platform/connection.h"
#include "platform/datasetrow.h"
#include "platform/field.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace Core::Balancing {

// ---- stored values and sums (balancesupport.cpp)

QVariant storedValue(const QVariant &value);
QDate toDate(const QVariant &stored);
bool isNull(const QVariant &value);

// The decimals of the account-currency sums.
constexpr int SecondDecimals = 2;

// How far from the unit of `decimals` places a sum may lie and still be stored on it.
double unitTolerance(int decimals);
// A sum of an account's lines as it is stored: on the unit of `decimals` places when it lies
// within a thousandth of a unit of it (lines of whole units add up to whole units, but for what
// adding doubles in one order or another leaves), else as it is. Whether the lines are summed
// again or the stored sum is moved by some of them, the figure stored is then the same.
double onUnit(double sum, int decimals);
// onUnit in SQL, of the number `sum` (an expression read more than once), with the decimals and
// tolerance as the expressions `decimals` and `tolerance`, or written in.
QString onUnitSql(const QString &sum, const QString &decimals, const QString &tolerance);
QString onUnitSql(const QString &sum, int decimals);

// The latest not cancelled bill of `type` on `account`: latest date, then highest number.
bool lastBill(int type, double account, QVariant *date, QVariant *number);

// ---- bound lists of accounts or items (balancesupport.cpp)

// The accounts' or items' figures are read by one statement per part of a list: "?1, ..., ?width".
QString boundList(size_t width);
// Binds the numbers from `at` on to the `width` parameters of a bound list, the last one repeated
// where fewer are left, so that every part of a list reads through one prepared statement.
void bindItems(Platform::Statement &statement, const std::vector<double> &items, size_t at,
               size_t width);

// ---- rows of values written where they differ (balancesupport.cpp)

// setIfDifferent on column `index` of a row of values.
bool setIfDifferentAt(Platform::DatasetRow &row, int index, Platform::FieldType type,
                      const QVariant &value);
// setIfDifferent on a column of a row of values.
bool setIfDifferent(Platform::DatasetRow &row, const QString &column, Platform::FieldType type,
                    const QVariant &value);
// A table's column types by name.
QHash<QString, Platform::FieldType> columnTypes(Platform::Connection &db, const QString &table);

class WrittenColumns
{
public:
    WrittenColumns(Platform::Connection &db, const QString &table)
        : m_types(columnTypes(db, table))
    {
    }
    // The column's name as a text.
    const QString &name(const char *column)
    {
        auto it = m_names.constFind(column);
        if (it == m_names.cend())
            it = m_names.insert(column, QString::fromUtf8(column));
        return *it;
    }
    // The place of the column in `row` (a row of the table).
    int index(const Platform::DatasetRow &row, const char *column)
    {
        return find(row, column).index;
    }
    // setIfDifferent on the column of `row`.
    bool set(Platform::DatasetRow &row, const char *column, const QVariant &value)
    {
        const Column found = find(row, column);
        return setIfDifferentAt(row, found.index, found.type, value);
    }

private:
    struct Column
    {
        Platform::FieldType type;
        int index;
    };
    // Rows are written column after column in one order: the search starts after the column
    // found last.
    Column find(const Platform::DatasetRow &row, const char *column)
    {
        const size_t count = m_columns.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (m_next + k) % count;
            if (m_columns[i].first == column) {
                m_next = i + 1;
                return m_columns[i].second;
            }
        }
        const QString &named = name(column);
        m_columns.push_back({column, {m_types.value(named), row.columnIndex(named)}});
        m_next = 0;
        return m_columns.back().second;
    }

    QHash<QString, Platform::FieldType> m_types;
    QHash<const char *, QString> m_names;
    std::vector<std::pair<const char *, Column>> m_columns;
    size_t m_next = 0;
};


// ---- the accounts in step with their lines (balancesupport.cpp)

// Whether the company file keeps the list of accounts in step with their lines (AcBalanced).
bool keepsBalancedList(Platform::Connection &db);
// Lists the accounts of the chart among `accounts` (a bound list of `width`, bindItems) as in
// step with their lines.
void markListedBalanced(Platform::Connection &db, const std::vector<double> &accounts, size_t at,
                        size_t width);

// ---- the accounts' figures in SQL (accountbalances.cpp)

// The stored figures the balances set.
extern const char *const StoredFigures[12];
// The lines not cancelled of the account of the chart row `chart`, as the end of a subquery.
QString linesOfChartRow(const QString &chart);
// The latest not cancelled bill of a type on the account `account` (latest date, then highest
// number), as lastBill finds it: its `columns` (its key, date or number, or date and number
// together), read from the Fbills_AccountBills index alone.
QString latestBill(const char *columns, int type, const char *account);

// ---- the accounts' figures written (accountrebalance.cpp)

// The parameters of the statements of figuresRebalanceSql past those of their figures: the user,
// today's date, the local decimals and their unitTolerance.
struct RebalanceParameters
{
    QString user, today, decimals, tolerance;
};
// The statement writing the accounts whose stored figures differ from `figures` (a statement of
// one row per account with the columns of the listed figures: ChartKey, TotDebit, TotCredit,
// TotDebit2, TotCredit2, TotLastDate, LastDay, LastEntry, SaleKey, PurchaseKey; its sums as
// summed or moved, written as onUnit stores them), with the chart's post rules, the user, today's
// date and the local decimals from `parameters`; of the post rules on the columns the chart is
// indexed by, those of `indexedRules`.
QString figuresRebalanceSql(const QString &figures, const RebalanceParameters &parameters,
                            int indexedRules);
// The columns the chart is indexed by that the post rules change, as flags.
enum IndexedRule { FollowedAccountRule = 1, LinkedAccountRule = 2, SectionRule = 4, AllRules = 7 };
// The IndexedRule flags of the chart row Facmast's columns the post rules change (0 for none).
QString indexedRulesOfRowSql();

} // namespace Core::Balancing
