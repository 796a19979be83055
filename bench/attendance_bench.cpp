// Measures the monthly attendance grid on a generated company of 500 employees with 31 days each
// (January), beside the same rows read with SQLite alone, in the same run:
//   GridMonths  for each employee in turn, the grid's dataset (Qwdawam_mon of the personnel data
//               module) opened on his month and the cells of its first screen (20 days, the
//               grid's columns with the weekday name and the work place's name) read as the
//               grid shows them
//   BareMonths  for each employee, one statement stepping his month's days through the index by
//               employee and date, with the same columns, the weekday's name and the work
//               place's name joined, the values of the first screen read
// Every employee's whole month as the grid holds it (every day, every column) is compared with
// the bare statement's rows once, outside the timing.
// Run: build/bench/attendance_bench (DAFATIR_BENCH_EMPLOYEES changes the 500).

#include "personnel/tdm_workers.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"

#include <QDate>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <iterator>
#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int employees()
{
    return Bench::employees(500);
}

constexpr int FirstScreen = 20;

const char *const GridColumns[] = {
    "WD_DATE", "DayName", "WD_BGTMH", "WD_UPTMH", "WD_RESTHR", "WD_DWMHR", "WD_OVTMHR",
    "WD_OTCAL", "WD_OTAM", "WD_ABSHR", "WD_ABSCAL", "WD_ABSAM", "WD_BASAM", "WD_Badlat",
    "WD_TOTAM", "WORKPL"};

struct Company : Bench::GeneratedCompany
{
    Company()
    {
        generate();
        openWithPersonnel();
        // What the grid window opens with it.
        for (Platform::Dataset *dataset : {&workers->TWORKER, &workers->TWPROJ, &workers->Twhol_type})
            dataset->open();
    }

    void generate()
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        Platform::TransactionGuard transaction(db);
        Bench::addDepartments(db, 10);
        Bench::Employees employee(db, s(", W_RATBTP, w_curcode, w_salary, W_RATBDY, W_HRDAY, "
                                        "W_HRDAY2, w_bg_hr, w_up_hr, W_WRKPL"),
                                  s(", 1, 1, 3100, 100, '08:00:00', 8, '08:00:00', '16:00:00', "
                                    ":p"));
        const QString day = s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, "
                                      "WD_RESTHR, WD_DWMHR, WD_HrMinPerDay, WD_OVTMHR, WD_ABSHR, "
                                      "WD_OTCAL, WD_ABSCAL, WD_RATBDY, WD_BASAM, WD_OTAM, WD_ABSAM, "
                                      "WD_Badlat, WD_TOTAM, WD_WRKPL, WD_AllDayOvTm) VALUES (:n, :d, "
                                      "'08:00:00', '16:30:00', '00:00:00', '08:30:00', '08:00:00', "
                                      "'00:30:00', '00:00:00', 1, 1, 100, 100, 6.25, 0, 0, 106.25, "
                                      ":p, 0)");
        for (int number = 1; number <= employees(); ++number) {
            const int place = number % 10 + 1;
            employee.add(number, {{s("p"), place}});
            for (int date = 1; date <= 31; ++date) {
                db.execute(day, {{s("n"), number}, {s("d"), QDate(2024, 1, date)}, {s("p"), place}});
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

// The grid's month of employee `number` opened as the grid opens it.
void openMonth(Platform::Dataset &grid, int number)
{
    grid.close();
    grid.setParam(s("nn"), number);
    grid.setParam(s("tt"), QDate(2024, 1, 1));
    grid.setParam(s("tt1"), QDate(2024, 1, 31));
    grid.open();
}

// The bare statement of an employee's month: the grid's columns in its order, the weekday's
// name worked out from the date (Sunday first, as the program names the days).
const char *const BareMonthSql =
    "SELECT d.WD_DATE, CASE strftime('%w', d.WD_DATE) WHEN '0' THEN 'الأحد' "
    "WHEN '1' THEN 'الإثنين' WHEN '2' THEN 'الثلاثاء' WHEN '3' THEN 'الأربعاء' "
    "WHEN '4' THEN 'الخميس' WHEN '5' THEN 'الجمعة' WHEN '6' THEN 'السبت' "
    "ELSE '*******' END, d.WD_BGTMH, d.WD_UPTMH, d.WD_RESTHR, d.WD_DWMHR, d.WD_OVTMHR, "
    "d.WD_OTCAL, d.WD_OTAM, d.WD_ABSHR, d.WD_ABSCAL, d.WD_ABSAM, d.WD_BASAM, d.WD_Badlat, "
    "d.WD_TOTAM, p.desc11 FROM WDAWAM d LEFT JOIN WPROJ p ON p.code = d.WD_WRKPL "
    "WHERE d.WD_NUM = ?1 AND d.WD_DATE >= '2024-01-01' AND d.WD_DATE <= '2024-01-31' "
    "ORDER BY d.WD_DATE";

constexpr int GridColumnCount = int(std::size(GridColumns));

// Every employee's whole month, every column the grid shows, as the grid holds it and as the
// bare statement gives it.
void checkMonths(benchmark::State &state)
{
    Company &c = company();
    Platform::Dataset &grid = c.workers->Qwdawam_mon;
    QStringList columns;
    for (const char *column : GridColumns)
        columns.append(s(column));
    Bench::Answer program;
    Bench::Answer bare;
    sqlite3 *db = Bench::openBare(c.path);
    for (int number = 1; number <= employees(); ++number) {
        openMonth(grid, number);
        for (QVariantList &row : Bench::datasetAnswer(grid, columns))
            program.push_back(std::move(row));
        const QByteArray sql = QByteArray(BareMonthSql).replace("?1", QByteArray::number(number));
        for (QVariantList &row : Bench::bareAnswer(db, sql))
            bare.push_back(std::move(row));
    }
    sqlite3_close(db);
    Bench::checkAnswer(state, program, bare);
}

void BM_GridMonths(benchmark::State &state)
{
    Company &c = company();
    Platform::Dataset &grid = c.workers->Qwdawam_mon;
    // The grid finds its columns' fields once, as the grid's model does.
    if (!grid.isActive())
        grid.open();
    QList<int> columns;
    for (const char *column : GridColumns)
        columns.append(grid.field(s(column)).index());
    int cells = 0;
    Bench::Counted counted(state, "BM_GridMonths");
    for (auto _ : state) {
        for (int number = 1; number <= employees(); ++number) {
            openMonth(grid, number);
            const int rows = std::min(grid.recordCount(), FirstScreen);
            for (int row = 0; row < rows; ++row)
                for (const int column : std::as_const(columns)) {
                    const QVariant value = grid.valueAt(row, column);
                    cells += value.isValid() ? 1 : 0;
                }
        }
    }
    counted.done();
    benchmark::DoNotOptimize(cells);
    state.counters["months"] = employees();
    checkMonths(state);
}

void BM_BareMonths(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = Bench::openBare(c.path);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, BareMonthSql, -1, &statement, nullptr);
    int cells = 0;
    Bench::Counted counted(state, "BM_BareMonths");
    for (auto _ : state) {
        for (int number = 1; number <= employees(); ++number) {
            sqlite3_bind_int(statement, 1, number);
            int rows = 0;
            while (sqlite3_step(statement) == SQLITE_ROW)
                if (++rows <= FirstScreen)
                    cells += Bench::readRow(statement, GridColumnCount);
            benchmark::DoNotOptimize(rows);
            sqlite3_reset(statement);
        }
    }
    counted.done();
    benchmark::DoNotOptimize(cells);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    state.counters["months"] = employees();
}

} // namespace

BENCHMARK(BM_GridMonths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMonths)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runBenchmarks(argc, argv);
}
