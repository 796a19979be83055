#pragma once

#include "platform/params.h"

#include <QString>

namespace Platform {
class Connection;
} // namespace Platform

namespace Bench {

// Employees a benchmark writes into its generated company (WORKER): each with his number, the
// name "موظف <number>", in service since 2020-01-01, and the benchmark's own columns. `columns`
// names them and `values` gives their SQL values (constants or named parameters), both with a
// leading comma; add() binds the parameters.
class Employees
{
public:
    Employees(Platform::Connection &db, const QString &columns, const QString &values);

    void add(int number, const Platform::Params &values = {});

    static QString name(int number);

private:
    Platform::Connection &m_db;
    QString m_sql;
};

// Departments 1 to `count` (WPROJ), named "قسم <number>".
void addDepartments(Platform::Connection &db, int count);
// The same, department n with the salaries account `firstAccount + n` (in the chart of
// accounts too, "رواتب" in the local currency).
void addDepartments(Platform::Connection &db, int count, int firstAccount);

} // namespace Bench
