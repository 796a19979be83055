/*
 * Writes rows through one prepared statement of the program's connection, and prepares, runs and
 * reads statements on a bare SQLite connection. BareStatements owns its statements until it is
 * destroyed and resets each after its last row, so run() can be repeated; a statement from
 * prepareBare belongs to the caller.
 */
#include "rows.h"

#include "platform/sqlvalue.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace Bench {

Rows::Rows(Platform::Connection &db, const QString &sql)
    : m_statement(db, sql)
{
}

void Rows::add(std::initializer_list<QVariant> values)
{
    int place = 0;
    // SQLite numbers parameters from 1, hence the increment before use. sqlite3_reset keeps
    // bindings, so each call should give a value for every parameter.
    for (const QVariant &value : values)
        m_statement.bindAt(++place, value);
    m_statement.execute();
    sqlite3_reset(m_statement.handle());
}

void addAccounts(Platform::Connection &db, double first, int count, const char *name,
                 const QString &columns, const QString &values)
{
    Rows account(db, QStringLiteral("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_FLW, MS_CUR")
                         + columns + QStringLiteral(") VALUES (?1, ?2, 0, 1") + values
                         + QLatin1Char(')'));
    const QString pattern = QString::fromUtf8(name);
    // With `first` 1000 and the name "Account %1", the first two rows are 1000 "Account 0" and
    // 1001 "Account 1".
    for (int index = 0; index < count; ++index)
        account.add({first + index, pattern.arg(index)});
}

sqlite3_stmt *prepareBare(sqlite3 *db, const QByteArray &sql, const Platform::Params &params)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    // When preparing fails the statement is null and has 0 parameters, so the loop is skipped and
    // null is returned for the caller to test.
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
        const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(statement, i));
        // SQLite reports the name with its prefix, so ":n" is looked up as "n".
        Platform::SqlValue::bind(statement, i, params.value(name.mid(1)));
    }
    return statement;
}

BareStatements::BareStatements(sqlite3 *db, std::initializer_list<const char *> sql)
{
    for (const char *text : sql) {
        sqlite3_stmt *statement = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept and reused for long.
        if (sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
            != SQLITE_OK)
            qFatal("%s: %s", text, sqlite3_errmsg(db));
        m_statements.push_back(statement);
    }
}

BareStatements::~BareStatements()
{
    for (sqlite3_stmt *statement : m_statements)
        sqlite3_finalize(statement);
}

void BareStatements::run()
{
    for (sqlite3_stmt *statement : m_statements) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            readRow(statement);
        sqlite3_reset(statement);
    }
}

int readRow(sqlite3_stmt *statement, int columns)
{
    if (columns < 0)
        columns = sqlite3_column_count(statement);
    int found = 0;
    for (int column = 0; column < columns; ++column) {
        // Asking for the stored type first lets each value be read without conversion.
        // DoNotOptimize keeps the compiler from dropping reads whose results go unused.
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
            break;
        case SQLITE_TEXT:
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
            break;
        case SQLITE_BLOB:
            benchmark::DoNotOptimize(sqlite3_column_blob(statement, column));
            break;
        default:
            // Continues the column loop, not the switch, so an empty value skips the count below.
            continue;
        }
        ++found;
    }
    return found;
}

} // namespace Bench
