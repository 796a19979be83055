// What the balances of accounts and items share: stored values read back, sums put on the unit
// of their currency, bound lists of accounts or items, rows of values written where they differ,
// and the list of accounts in step with their lines.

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

namespace Core::Balancing {

using namespace Rules;

QVariant storedValue(const QVariant &value)
{
    return Platform::SqlValue::dateFromStorage(value);
}

QDate toDate(const QVariant &stored)
{
    const QVariant value = storedValue(stored);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}


// How far from the unit of `decimals` places a sum may lie and still be stored on it.
double unitTolerance(int decimals)
{
    return std::pow(10.0, -decimals) / 1000;
}

// A sum of an account's lines as it is stored: on the unit of `decimals` places when it lies
// within a thousandth of a unit of it (lines of whole units add up to whole units, but for what
// adding doubles in one order or another leaves), else as it is. Whether the lines are summed
// again or the stored sum is moved by some of them, the figure stored is then the same.
double onUnit(double sum, int decimals)
{
    const double unit = Platform::roundTo(sum, decimals);
    return std::abs(sum - unit) <= unitTolerance(decimals) ? unit : sum;
}

// onUnit in SQL, of the number `sum` (an expression read more than once), with the decimals and
// tolerance as the expressions `decimals` and `tolerance`.
QString onUnitSql(const QString &sum, const QString &decimals, const QString &tolerance)
{
    const QString unit = text("RoundTo(") + sum + text(", ") + decimals + text(")");
    return text("(CASE WHEN abs(") + sum + text(" - ") + unit + text(") <= ") + tolerance
        + text(" THEN ") + unit + text(" ELSE ") + sum + text(" END)");
}

// onUnitSql with the decimals and tolerance written in.
QString onUnitSql(const QString &sum, int decimals)
{
    return onUnitSql(sum, QString::number(decimals),
                     QString::number(unitTolerance(decimals), 'g', 17));
}

// The latest not cancelled bill of `type` on `account`: latest date, then highest number.
bool lastBill(int type, double account, QVariant *date, QVariant *number)
{
    Platform::Statement statement(module().connection(),
                                  text("SELECT Bl_date, Bl_num FROM Fbills WHERE Bl_acno = :acc "
                                       "AND Bl_type = :type AND Deleted = 0 "
                                       "ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1"));
    statement.bind({{text("acc"), account}, {text("type"), type}});
    if (!statement.next())
        return false;
    *date = storedValue(statement.value(0));
    *number = statement.value(1);
    return true;
}

// The items' figures are read by one statement per part of a list of items: "?1, ..., ?width".
QString boundList(size_t width)
{
    // Made once for each width: every re-balance of a list of items asks for the same ones.
    thread_local QHash<size_t, QString> lists;
    QString &list = lists[width];
    if (list.isEmpty())
        for (size_t i = 0; i < width; ++i)
            list += (i > 0 ? text(", ?") : text("?")) + QString::number(i + 1);
    return list;
}

// Binds the items from `at` on to the `width` parameters of a bound list, the last item repeated
// where fewer are left, so that every part of a list reads through one prepared statement.
void bindItems(Platform::Statement &statement, const std::vector<double> &items, size_t at,
               size_t width)
{
    const size_t count = std::min(width, items.size() - at);
    for (size_t i = 0; i < width; ++i)
        statement.bindAt(int(i) + 1, items[at + std::min(i, count - 1)]);
}

// setIfDifferent on column `index` of a row of values.
bool setIfDifferentAt(Platform::DatasetRow &row, int index, Platform::FieldType type,
                      const QVariant &value)
{
    const QVariant &now = row.valueAt(index);
    // An amount into a real column holding one, what most of these are, compared as held.
    if (type == Platform::FieldType::Float && value.typeId() == QMetaType::Double
        && now.typeId() == QMetaType::Double) {
        if (*static_cast<const double *>(now.constData())
            == *static_cast<const double *>(value.constData()))
            return false;
        row.setValueAt(index, value);
        return true;
    }
    const bool nowNull = !now.isValid() || now.isNull();
    const bool newNull = !value.isValid() || value.isNull();
    if (nowNull && newNull)
        return false;
    if (!nowNull && !newNull && Platform::Field::convert(value, type) == now)
        return false;
    row.setValueAt(index, value);
    return true;
}

// setIfDifferent on a column of a row of values.
bool setIfDifferent(Platform::DatasetRow &row, const QString &column, Platform::FieldType type,
                    const QVariant &value)
{
    return setIfDifferentAt(row, row.columnIndex(column), type, value);
}

// A table's column types by name.
QHash<QString, Platform::FieldType> columnTypes(Platform::Connection &db, const QString &table)
{
    QHash<QString, Platform::FieldType> types;
    for (const Platform::ColumnInfo &column : db.columns(table))
        types.insert(column.name, column.type);
    return types;
}

namespace {

// keepsBalancedList, read from the schema.
bool keepsBalancedListNow(Platform::Connection &db)
{
    static const QString triggers = text(
        "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
        "('AcBalanced_LineAdded', 'AcBalanced_LineRemoved', 'AcBalanced_LineChanged', "
        "'AcBalanced_EntryAdded', 'AcBalanced_EntryRemoved', 'AcBalanced_EntryNumbered', "
        "'AcBalanced_AccountChanged', 'AcBalanced_AccountRemoved')");
    return db.hasTable(text("AcBalanced")) && db.scalar(triggers).toInt() == 8;
}

} // namespace

// Whether the company file keeps the list of accounts in step with their lines: the AcBalanced
// table with each of the triggers that take an account off it when its lines, its entries or its
// figures change by any other statement. Without one of them the list is not trusted (a file made
// before the list, until its opening has made it whole). Asked of the schema once for each
// state of it: the answer is kept on the connection with the file's schema cookie and the
// connection's schema generation it was read under (a posting asks for it at every save).
bool keepsBalancedList(Platform::Connection &db)
{
    static const char *const Kept = "keepsBalancedList";
    static const QString cookieSql = text("PRAGMA schema_version");
    const QList<QVariant> stamp{db.scalar(cookieSql).toLongLong(),
                                qulonglong(db.schemaGeneration())};
    const QList<QVariant> kept = db.property(Kept).toList();
    if (kept.size() == 3 && kept.mid(0, 2) == stamp)
        return kept.at(2).toBool();
    const bool keeps = keepsBalancedListNow(db);
    db.setProperty(Kept, QList<QVariant>{stamp.at(0), stamp.at(1), keeps});
    return keeps;
}

// Lists the accounts of the chart among `accounts` (a bound list of `width`, bindItems) as in
// step with their lines.
void markListedBalanced(Platform::Connection &db, const std::vector<double> &accounts, size_t at,
                        size_t width)
{
    Platform::Statement mark(db, text("INSERT OR IGNORE INTO AcBalanced (Account) SELECT MS_NUM "
                                      "FROM Facmast WHERE MS_NUM IN (")
                                     + boundList(width) + text(")"));
    bindItems(mark, accounts, at, width);
    mark.execute();
}


} // namespace Core::Balancing
