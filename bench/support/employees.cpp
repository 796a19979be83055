/*
 * Fills a generated company with numbered employees and departments through the program's own
 * connection.
 */
#include "employees.h"

#include "platform/connection.h"

namespace Bench {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QString departmentName(int number)
{
    return s("قسم ") + QString::number(number);
}

} // namespace

// With ", X" and ", :x" the statement ends in "W_BGWRK, X) VALUES (:n, :name, 1, '2020-01-01',
// :x)", so both lists need the same length and order. The connection is kept by reference and must
// outlive this object.
Employees::Employees(Platform::Connection &db, const QString &columns, const QString &values)
    : m_db(db)
    , m_sql(s("INSERT INTO WORKER (W_NUM, W_NAME, W_FLAG, W_BGWRK") + columns
            + s(") VALUES (:n, :name, 1, '2020-01-01'") + values + QLatin1Char(')'))
{
}

void Employees::add(int number, const Platform::Params &values)
{
    Platform::Params params{{s("n"), number}, {s("name"), name(number)}};
    // The statement already uses n and name, so the caller's parameters need other names.
    params.merge(values);
    m_db.execute(m_sql, params);
}

QString Employees::name(int number)
{
    return s("موظف ") + QString::number(number);
}

void addDepartments(Platform::Connection &db, int count)
{
    for (int place = 1; place <= count; ++place)
        db.execute(s("INSERT INTO WPROJ (code, desc11) VALUES (:c, :d)"),
                   {{s("c"), place}, {s("d"), departmentName(place)}});
}

void addDepartments(Platform::Connection &db, int count, int firstAccount)
{
    for (int place = 1; place <= count; ++place) {
        // With `firstAccount` 500, department 1 gets account 501, and 500 itself is not written.
        // The insert below uses the same sum, which ties the department to its account.
        db.execute(s("INSERT INTO WPROJ (code, desc11, acnum) VALUES (:c, :d, :a)"),
                   {{s("c"), place}, {s("d"), departmentName(place)},
                    {s("a"), firstAccount + place}});
        db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR) VALUES (:a, 'رواتب', 1)"),
                   {{s("a"), firstAccount + place}});
    }
}

} // namespace Bench
