// The salary pages and statistics over a year of salary rows for 2,000 employees
// (DAFATIR_BENCH_EMPLOYEES changes the 2,000), with 30 attendance days and a leave each: the
// salary list (Tag 9) to its first screen with its totals, the project totals (Tag 10) and the
// statistics kinds 7 to 11, each beside the same statements stepped through SQLite alone.

#include "payroll/payrollrules.h"
#include "payroll/personnelstatistics.h"
#include "payroll/salaryreports.h"
#include "personnel/tdm_workers.h"

#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int employees()
{
    return Bench::employees(2000);
}

struct Company : Bench::GeneratedCompany
{
    Company()
        : Bench::GeneratedCompany(Messages::Silent)
    {
        generate();
        openWithPersonnel([this] { Payroll::bindPayrollRules(*workers); });
    }

    void generate()
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        Platform::TransactionGuard transaction(db);
        db.execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc) VALUES (2, 'دولار')"));
        db.execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) VALUES "
                     "(1, 'سنوية', 1), (2, 'بدون راتب', 2)"));
        Bench::addDepartments(db, 10);
        const Platform::Params count = {{s("e"), employees()}};
        db.execute(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :e) "
                     "INSERT INTO WORKER (W_NUM, W_NAME, W_FLAG, W_RATBTP, w_curcode, W_WRKPL, "
                     "W_INTAX, w_age) SELECT i, 'موظف ' || i, 1, 1 + i % 2, 1 + (i % 5 = 0), "
                     "1 + i % 10, i % 3 = 0, 20 + i % 45 FROM n"),
                   count);
        db.execute(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :e), "
                     "m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < 12) "
                     "INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_YEAR, WR_MON, WR_Class, wr_curcode, "
                     "WR_RATBTYP, WR_DAYS, WR_RATBDAY, WR_BASAM, WR_BASAM2, WR_OVTAM, WR_BADAM, "
                     "WR_MAKAM, WR_ABSAM, WR_ADDTOT, WR_MINTOT, WR_TAXAM, WR_TAXAM2, WR_PAYAM, "
                     "WR_PAYAM2, WR_IncTax, WR_TASAM) SELECT i, 'موظف ' || i, 2024, k, 0, "
                     "1 + (i % 5 = 0), 1, 30, 100, 3000, 857.14, 50, 100, 0, 20, 3150, 120, "
                     "i % 3 = 0, (i % 3 = 0) * 10, 3030, 865.71, i % 3 = 0, 0 FROM n, m"),
                   count);
        db.execute(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :e), "
                     "d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 29) "
                     "INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_DWMHR, WD_OVTMHR, WD_ABSHR) "
                     "SELECT i, date('2024-04-01', '+' || k || ' days'), '08:00:00', "
                     "'01:30:00', '00:00:00' FROM n, d"),
                   count);
        db.execute(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :e) "
                     "INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                     "SELECT i, 1 + i % 2, '2024-05-10', '2024-05-11', 2 FROM n"),
                   count);
        transaction.commit();
    }
};

Company &company()
{
    static Company generated;
    return generated;
}

// Steps every row of `sql` with `params` bound by name through SQLite alone, reading each
// column; returns the rows.
int bare(sqlite3 *db, const QString &sql, const Platform::Params &params)
{
    sqlite3_stmt *statement = Bench::prepareBare(db, sql.toUtf8(), params);
    int rows = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

sqlite3 *openBare()
{
    sqlite3 *db = nullptr;
    sqlite3_open(company().path.toUtf8().constData(), &db);
    return db;
}

Platform::Params listParams()
{
    Platform::Params params = Payroll::SalaryReportFilter{}.params();
    params.set(s("RatbType1"), s("شهري"));
    params.set(s("RatbType2"), s("يومي"));
    params.set(s("RatbType3"), s("ساعة/قطعة"));
    return params;
}

// The first screen of the list: its first 30 rows shown.
void firstScreen(Platform::Dataset &list)
{
    const int columns = list.fieldCount();
    for (int row = 0; row < std::min(30, list.recordCount()); ++row)
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(list.valueAt(row, column));
}

void SalaryList(benchmark::State &state)
{
    Company &c = company();
    Payroll::SalaryReport report(*c.workers, 1);
    // As the page's grid shows it: a long list read a screen at a time.
    report.QWratb.setPageLongResults(true);
    for (auto _ : state) {
        report.run({});
        firstScreen(report.QWratb);
        benchmark::DoNotOptimize(report.QSWratb.field(s("SPayAm")).asFloat());
    }
}

void BareSalaryList(benchmark::State &state)
{
    Company &c = company();
    Payroll::SalaryReport report(*c.workers, 1);
    sqlite3 *db = openBare();
    for (auto _ : state) {
        bare(db, report.QWratb.sql(), listParams());
        bare(db, report.QSWratb.sql(), listParams());
    }
    sqlite3_close(db);
}

void ProjectTotals(benchmark::State &state)
{
    Company &c = company();
    Payroll::ProjectSalaryTotals totals(*c.workers);
    for (auto _ : state) {
        totals.run({});
        firstScreen(totals.QProjWratb);
    }
}

void BareProjectTotals(benchmark::State &state)
{
    Company &c = company();
    Payroll::ProjectSalaryTotals totals(*c.workers);
    sqlite3 *db = openBare();
    const Platform::Params params = Payroll::SalaryReportFilter{}.params();
    for (auto _ : state) {
        bare(db, totals.QProjWratb.sql(), params);
        bare(db, totals.QTProjWratb.sql(), params);
    }
    sqlite3_close(db);
}

void Statistics(benchmark::State &state)
{
    Company &c = company();
    Payroll::PersonnelStatistics statistics(*c.workers);
    for (auto _ : state) {
        statistics.run(int(state.range(0)));
        benchmark::DoNotOptimize(statistics.slices());
    }
}

void BareStatistics(benchmark::State &state)
{
    company();
    sqlite3 *db = openBare();
    const QString sql = Payroll::PersonnelStatistics::kind(int(state.range(0))).sql;
    for (auto _ : state)
        bare(db, sql, {});
    sqlite3_close(db);
}

} // namespace

BENCHMARK(SalaryList)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSalaryList)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(BareProjectTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(Statistics)->DenseRange(7, 11)->Unit(benchmark::kMillisecond);
BENCHMARK(BareStatistics)->DenseRange(7, 11)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
