// Measures the personnel report window's lists on a generated company of 2,000 employees with a
// year of attendance (250 days each, 500,000 days) and 20,000 leave records, each beside the
// bare SQLite statements that give the same answer, in the same run:
//   Tag1Detail, Tag2ByEmployee, Tag3ByPlace, Tag8Hours, Tag25Late
//                       the list opened as the window opens it (a dataset over the report's
//                       query, counted and read a screen at a time), the cells of its first
//                       screen (20 rows) read, and its totals line opened and read
//   Tag26Month          the monthly sheet of one month built and opened
//   AbsenceMonth        absence recording for a month (every working day of 100 employees)
//                       with its leave records; the rows are deleted again outside the timing
//   Bare...             the same answers through SQLite alone: the count, the first 20 rows and
//                       the totals; the month's rows read and the sheet lines inserted; the day
//                       and leave rows inserted (the days with every column absence recording
//                       stores, as it stored them)
// Run: build/bench/personnelreports_bench (DAFATIR_BENCH_EMPLOYEES changes the 2,000).

#include "personnel/personnelreports.h"
#include "personnel/reportactions.h"
#include "personnel/tdm_workers.h"

#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"

#include <QDate>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

#include <functional>
#include <memory>

namespace {

using Personnel::PersonnelReports;
using Personnel::ReportFilter;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int employees()
{
    return Bench::employees(2000);
}

constexpr int DaysPerEmployee = 250;
constexpr int LeavesPerEmployee = 10;
constexpr int ScreenRows = 20;
constexpr int AbsenceEmployees = 100;

struct Company : Bench::GeneratedCompany
{
    Company()
    {
        generate();
        openWithPersonnel();
    }

    void generate()
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        Platform::TransactionGuard transaction(db);
        db.execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type, wht_Code) "
                     "VALUES (1, 'غياب', 1, 'غ'), (2, 'سنوية', 1, 'س')"));
        Bench::addDepartments(db, 20);
        if (db.scalar(s("SELECT COUNT(*) FROM ratbconst")).toInt() == 0)
            db.execute(s("INSERT INTO ratbconst (WeekEnd1) VALUES (NULL)"));
        db.execute(s("UPDATE ratbconst SET WeekEnd1 = 6, WeekEnd2 = 7, BLateMinutes = 5"));
        const QString day = s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_DWMHR, "
                              "WD_OVTMHR, WD_ABSHR, WD_HrMinPerDay, WD_WRKPL, WD_BASAM, WD_OTAM, "
                              "WD_ABSAM, WD_TOTAM) VALUES (:n, :d, :b, '16:00:00', :w, '00:00:00', "
                              ":a, '08:00:00', :p, 100, 0, :am, :t)");
        Bench::Employees employee(db, s(", W_WRKPL, W_RATBTP, w_curcode, w_bg_hr, w_up_hr, W_JOB"),
                                  s(", :p, 1, 1, '08:00:00', '16:00:00', 1"));
        for (int number = 1; number <= employees(); ++number) {
            employee.add(number, {{s("p"), number % 20 + 1}});
            QDate date(2024, 1, 1);
            int written = 0;
            while (written < DaysPerEmployee) {
                if (date.dayOfWeek() < 5 || date.dayOfWeek() == 7) {
                    const bool late = (number + written) % 7 == 0;
                    db.execute(day, {{s("n"), number}, {s("d"), date},
                                     {s("b"), late ? s("08:12:00") : s("08:00:00")},
                                     {s("w"), late ? s("07:48:00") : s("08:00:00")},
                                     {s("a"), late ? s("00:12:00") : s("00:00:00")},
                                     {s("p"), number % 20 + 1}, {s("am"), late ? 2.5 : 0.0},
                                     {s("t"), late ? 97.5 : 100.0}});
                    ++written;
                }
                date = date.addDays(1);
            }
            QDate first(2024, 1, 15);
            for (int leave = 0; leave < LeavesPerEmployee; ++leave) {
                db.execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                             "VALUES (:n, 2, :f, :f, 1)"),
                           {{s("n"), number}, {s("f"), first}});
                first = first.addDays(30);
            }
        }
        transaction.commit();
    }
};

Company &company()
{
    static Company generated;
    return generated;
}

// The list as the window opens it, its first screen read, then its totals line.
void windowList(const PersonnelReports::Query &list, const PersonnelReports::Query &totals)
{
    Company &c = company();
    Platform::Dataset rows(&c.dm1f->ADOAccnt);
    list.applyTo(rows);
    PersonnelReports::prepare(rows);
    rows.setPageLongResults(true);
    rows.setCountSql(list.countSql());
    rows.open();
    rows.first();
    benchmark::DoNotOptimize(rows.recordCount());
    const int shown = std::min(ScreenRows, rows.recordCount());
    for (int row = 0; row < shown; ++row)
        for (int field = 0; field < rows.fieldCount(); ++field)
            benchmark::DoNotOptimize(rows.valueAt(row, field));
    Platform::Dataset sums(&c.dm1f->ADOAccnt);
    totals.applyTo(sums);
    PersonnelReports::prepare(sums);
    sums.open();
    for (int field = 0; field < sums.fieldCount(); ++field)
        benchmark::DoNotOptimize(sums.fieldAt(field).value());
}

// The same answer through SQLite alone: the count, the first screen, the totals.
void bareStep(sqlite3 *db, const QString &sql, const Platform::Params &params, int limit)
{
    sqlite3_stmt *statement = nullptr;
    QString text = sql;
    // Named values in the order SQLite numbers them.
    sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &statement, nullptr);
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
        const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(statement, i) + 1);
        const QVariant value = params.value(name);
        if (value.typeId() == QMetaType::QDate)
            sqlite3_bind_text(statement, i,
                              value.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(statement, i, value.toLongLong());
    }
    int rows = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
        ++rows;
    }
    sqlite3_finalize(statement);
}

sqlite3 *bareHandle()
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(company().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    return db;
}

void bareList(sqlite3 *db, const PersonnelReports::Query &list, const PersonnelReports::Query &totals)
{
    bareStep(db, list.countSql(), list.params, -1);
    bareStep(db, list.sql, list.params, ScreenRows);
    bareStep(db, totals.sql, totals.params, -1);
}

ReportFilter month()
{
    ReportFilter filter;
    filter.period = ReportFilter::Period{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    return filter;
}

using ListPair = std::function<std::pair<PersonnelReports::Query, PersonnelReports::Query>()>;

const ListPair tag1 = [] {
    return std::pair{PersonnelReports::attendanceDays({}, true),
                     PersonnelReports::attendanceTotals({}, true)};
};
const ListPair tag2 = [] {
    return std::pair{PersonnelReports::attendanceByEmployee({}),
                     PersonnelReports::attendanceTotals({}, false)};
};
const ListPair tag3 = [] {
    return std::pair{PersonnelReports::attendanceByPlace({}),
                     PersonnelReports::attendanceTotals({}, false)};
};
const ListPair tag8 = [] {
    return std::pair{PersonnelReports::attendanceHours({}),
                     PersonnelReports::attendanceTotals({}, true)};
};
const ListPair tag25 = [] {
    PersonnelReports::LateOptions late;
    late.graceMinutes = 5;
    return std::pair{PersonnelReports::lateDays({}, late), PersonnelReports::lateTotals({}, late)};
};

void BM_Window(benchmark::State &state, const ListPair &pair)
{
    company();
    const auto [list, totals] = pair();
    for (auto _ : state)
        windowList(list, totals);
}

void BM_Bare(benchmark::State &state, const ListPair &pair)
{
    company();
    const auto [list, totals] = pair();
    sqlite3 *db = bareHandle();
    for (auto _ : state)
        bareList(db, list, totals);
    sqlite3_close(db);
}

void BM_Tag26Month(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        PersonnelReports::buildMonthSheet(c.dm1f->ADOAccnt, month(), s("1"));
        Platform::Dataset sheet(&c.dm1f->ADOAccnt);
        sheet.setTableName(PersonnelReports::monthSheetTable(s("1")));
        sheet.open();
        benchmark::DoNotOptimize(sheet.recordCount());
    }
}

void BM_BareTag26Month(benchmark::State &state)
{
    company();
    sqlite3 *db = bareHandle();
    const auto source = PersonnelReports::monthDays(month());
    QString columns = s("SerNo INTEGER PRIMARY KEY AUTOINCREMENT, WNum INTEGER, WName TEXT");
    for (int day = 1; day <= 31; ++day)
        columns += QStringLiteral(", D%1 TEXT").arg(day, 2, 10, QLatin1Char('0'));
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN; DROP TABLE IF EXISTS bare_sheet;", nullptr, nullptr, nullptr);
        sqlite3_exec(db, (s("CREATE TABLE bare_sheet (") + columns + s(")")).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        // The month's rows read, then a line per employee written.
        bareStep(db, source.sql, source.params, -1);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO bare_sheet (WNum, WName, D01) VALUES (?, ?, ?)", -1,
                           &insert, nullptr);
        for (int number = 1; number <= employees(); ++number) {
            sqlite3_bind_int(insert, 1, number);
            sqlite3_bind_text(insert, 2, "موظف", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, "+", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT; SELECT COUNT(*) FROM bare_sheet;", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

ReportFilter absenceFilter()
{
    ReportFilter filter;
    filter.period = ReportFilter::Period{QDate(2025, 3, 1), QDate(2025, 3, 31)};
    filter.job = 1;
    return filter;
}

void removeAbsences()
{
    Company &c = company();
    c.dm1f->ADOAccnt.execute(s("DELETE FROM WDAWAM WHERE WD_DATE >= '2025-03-01'"));
    c.dm1f->ADOAccnt.execute(s("DELETE FROM WHOLDAY WHERE WH_BGDT >= '2025-03-01'"));
}

// Puts a hundred employees on the absence page (job 1).
void absencePage()
{
    company().dm1f->ADOAccnt.execute(
        s("UPDATE WORKER SET W_JOB = CASE WHEN W_NUM <= :n THEN 1 ELSE 2 END"),
        {{s("n"), AbsenceEmployees}});
}

void BM_AbsenceMonth(benchmark::State &state)
{
    Company &c = company();
    absencePage();
    int recorded = 0;
    for (auto _ : state) {
        recorded = Personnel::ReportActions(*c.workers).recordAbsences(absenceFilter());
        state.PauseTiming();
        removeAbsences();
        state.ResumeTiming();
    }
    state.counters["days"] = recorded;
}

// The rows absence recording writes, every column but the key as SQLite stores it: recorded
// once outside the timing and removed again.
struct StoredRows
{
    QByteArray insert;                       // INSERT INTO WDAWAM (columns) VALUES (?, ...)
    std::vector<std::vector<QVariant>> rows;
};

StoredRows recordedAbsenceDays()
{
    Company &c = company();
    absencePage();
    Personnel::ReportActions(*c.workers).recordAbsences(absenceFilter());
    StoredRows stored;
    sqlite3 *db = bareHandle();
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM WDAWAM WHERE WD_DATE >= '2025-03-01' ORDER BY WD_SerNo",
                       -1, &read, nullptr);
    QByteArray columns;
    QByteArray places;
    for (int column = 1; column < sqlite3_column_count(read); ++column) {
        columns += (column > 1 ? ", " : "") + QByteArray(sqlite3_column_name(read, column));
        places += column > 1 ? ", ?" : "?";
    }
    stored.insert = "INSERT INTO WDAWAM (" + columns + ") VALUES (" + places + ")";
    while (sqlite3_step(read) == SQLITE_ROW) {
        std::vector<QVariant> row;
        for (int column = 1; column < sqlite3_column_count(read); ++column) {
            switch (sqlite3_column_type(read, column)) {
            case SQLITE_INTEGER:
                row.emplace_back(qlonglong(sqlite3_column_int64(read, column)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(read, column));
                break;
            case SQLITE_TEXT:
                row.emplace_back(QByteArray(
                    reinterpret_cast<const char *>(sqlite3_column_text(read, column))));
                break;
            default:
                row.emplace_back();
            }
        }
        stored.rows.push_back(std::move(row));
    }
    sqlite3_finalize(read);
    sqlite3_close(db);
    removeAbsences();
    return stored;
}

// The same rows inserted through SQLite alone: each day as absence recording stores it (every
// column) and its one-day leave.
void BM_BareAbsenceMonth(benchmark::State &state)
{
    company();
    const StoredRows days = recordedAbsenceDays();
    sqlite3 *db = bareHandle();
    int written = 0;
    for (auto _ : state) {
        written = 0;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *day = nullptr;
        sqlite3_stmt *leave = nullptr;
        sqlite3_prepare_v2(db, days.insert.constData(), -1, &day, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS, "
                               "WH_NOTE) VALUES (?, 1, ?, ?, 1, 'غياب')", -1, &leave, nullptr);
        for (const std::vector<QVariant> &row : days.rows) {
            for (int i = 0; i < int(row.size()); ++i) {
                const QVariant &value = row[size_t(i)];
                if (value.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(day, i + 1, value.toLongLong());
                else if (value.typeId() == QMetaType::Double)
                    sqlite3_bind_double(day, i + 1, value.toDouble());
                else if (value.typeId() == QMetaType::QByteArray)
                    sqlite3_bind_text(day, i + 1, value.toByteArray().constData(), -1,
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(day, i + 1);
            }
            sqlite3_step(day);
            sqlite3_reset(day);
            // WD_NUM and WD_DATE are the first two columns.
            const QByteArray date = row[1].toByteArray();
            sqlite3_bind_int64(leave, 1, row[0].toLongLong());
            sqlite3_bind_text(leave, 2, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(leave, 3, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(leave);
            sqlite3_reset(leave);
            ++written;
        }
        sqlite3_finalize(day);
        sqlite3_finalize(leave);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        removeAbsences();
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["days"] = written;
}

} // namespace

BENCHMARK_CAPTURE(BM_Window, Tag1Detail, tag1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag1Detail, tag1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, Tag2ByEmployee, tag2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag2ByEmployee, tag2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, Tag3ByPlace, tag3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag3ByPlace, tag3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, Tag8Hours, tag8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag8Hours, tag8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, Tag25Late, tag25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag25Late, tag25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tag26Month)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTag26Month)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbsenceMonth)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareAbsenceMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return Bench::runBenchmarks(argc, argv);
}
