#pragma once

#include "platform/connection.h"
#include "platform/params.h"

#include <QByteArray>
#include <QVariant>

#include <initializer_list>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Bench {

// Rows a benchmark writes into its generated company through one prepared statement: add()
// binds its values to ?1, ?2, … in order, runs the statement and makes it ready for the next
// row. Throws DatabaseError as Platform::Statement does.
class Rows
{
public:
    Rows(Platform::Connection &db, const QString &sql);

    void add(std::initializer_list<QVariant> values);

private:
    Platform::Statement m_statement;
};

// `count` accounts in the local currency at the top of the chart (MS_FLW 0), numbered from
// `first` and named `name` with %1 the account's index from 0. `columns` and `values`, each
// with a leading comma, add constant columns.
void addAccounts(Platform::Connection &db, double first, int count, const char *name,
                 const QString &columns = QString(), const QString &values = QString());

// The statement `sql` (UTF-8) prepared on `db` through SQLite alone, its named parameters
// bound from `params` (names without the colon), for the bare side of a measurement. The
// caller finalizes it.
sqlite3_stmt *prepareBare(sqlite3 *db, const QByteArray &sql, const Platform::Params &params);

// Statements prepared once on a bare connection, as the program's connection keeps its
// statements prepared, and run in order, each stepped to its end (their rows read as readRow
// reads them). A statement that does not prepare ends the run.
class BareStatements
{
public:
    BareStatements(sqlite3 *db, std::initializer_list<const char *> sql);
    ~BareStatements();
    BareStatements(const BareStatements &) = delete;
    BareStatements &operator=(const BareStatements &) = delete;

    void run();

private:
    std::vector<sqlite3_stmt *> m_statements;
};

// Reads the first `columns` values of the current row of a bare statement (every column when
// -1) as SQLite holds them (a whole number, a real, the text's bytes), the least a reader of
// the values does; returns how many are not empty.
int readRow(sqlite3_stmt *statement, int columns = -1);

} // namespace Bench
