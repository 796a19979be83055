// The salary pages and statistics over a year of salary rows for 2,000 employees
// (DAFATIR_BENCH_EMPLOYEES changes the 2,000), with 30 attendance days and a leave each: the
// salary list (Tag 9) to its first screen with its totals, the project totals (Tag 10) and the
// statistics kinds 7 to 11, each beside the fastest bare SQLite statements of the same answer,
// written for it: the list's count and totals from one pass over the salary rows and its first
// screen from the rows' period index (each row's tax figures worked out in the statement from
// the tax settings, as the list's calculated fields work them out); the projects' totals from
// one grouped statement read project by project, their grand totals added up from its rows;
// each statistic from one grouped statement over its table's employee index, the name looked
// up per group. Every row and column of each answer (the list's calculated fields and totals
// among them) is compared with the bare statements' once, outside the timing.

#include "payroll/payrollrules.h"
#include "payroll/personnelstatistics.h"
#include "payroll/salaryreports.h"
#include "personnel/tdm_workers.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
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

sqlite3 *openBare()
{
    return Bench::openBare(company().path);
}

// The first screen of the list: its first 30 rows shown.
constexpr int ScreenRows = 30;

void firstScreen(Platform::Dataset &list)
{
    const int columns = list.fieldCount();
    for (int row = 0; row < std::min(ScreenRows, list.recordCount()); ++row)
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(list.valueAt(row, column));
}

// The salary list's rows through SQLite alone, in the list's order, with the list's columns and
// its calculated tax figures: the yearly exemptions of the employee's claims (capped at 12000),
// the taxable monthly amount (none below 0) and the monthly exemption.
QByteArray salaryListSql()
{
    auto amount = [](const QByteArray &column) -> QByteArray {
        return "ifnull(r." + column + ", 0)";
    };
    auto underTax = [&amount](const char *suffix) -> QByteArray {
        QByteArray sum;
        for (const char *added : {"WR_BASAM", "WR_BADAM", "WR_MAKAM", "WR_OVTAM", "wr_others"})
            sum += (sum.isEmpty() ? "" : " + ") + amount(QByteArray(QByteArray(added) + suffix));
        QByteArray less;
        for (const char *taken : {"WR_GARAM", "WR_JAZAM", "WR_ABSAM", "wr_healthpay"})
            less += (less.isEmpty() ? "" : " + ") + amount(QByteArray(QByteArray(taken) + suffix));
        return "(" + sum + " - (" + less + "))";
    };
    auto of = [](const char *column) -> QByteArray { return "ifnull(w." + QByteArray(column) + ", 0)"; };
    const QByteArray exemptions =
        "min(x.resident + x.medical + CASE WHEN " + of("w_wifes") + " > 0 THEN " + of("w_wifes")
        + " * x.wife ELSE 0 END + CASE WHEN " + of("W_CHLD") + " - " + of("w_univ_kids")
        + " > 0 THEN (" + of("W_CHLD") + " - " + of("w_univ_kids") + ") * x.child ELSE 0 END "
        "+ CASE WHEN " + of("w_univ_kids") + " > 0 THEN " + of("w_univ_kids")
        + " * x.university ELSE 0 END + CASE WHEN " + of("w_relatives") + " > 0 THEN "
        + of("w_relatives") + " * x.relative ELSE 0 END + CASE WHEN " + of("w_rent_house")
        + " <> 0 THEN min(" + of("w_rent_pay") + ", x.rent) ELSE 0 END + CASE WHEN "
        + of("w_buy_house") + " <> 0 AND " + of("w_pay_months") + " <= 11 THEN min("
        + of("w_house_pay") + ", x.houseBuy) ELSE 0 END, 12000)";
    const QByteArray taxable = "(" + underTax("2") + " - " + exemptions + " / 12)";
    QByteArray sql = "SELECT r.WR_NUM, r.WR_YEAR, r.WR_MON, r.WR_BASAM, r.WR_CLASS, r.WR_RATBTYP, "
        "r.WR_DAYS, r.WR_ADDTOT, r.WR_MINTOT, CASE WHEN r.WR_TAXAM < 0 OR r.WR_TAXAM2 < 0 THEN 0 "
        "ELSE r.WR_TAXAM END, r.WR_PAYAM, r.WR_TASAM, r.WR_TASAM2, r.WR_OVTAM, r.WR_LATAM, "
        "r.WR_BADAM, r.wr_others, r.WR_MAKAM, r.WR_RATBDAY, r.WR_JAZAM, r.WR_GARAM, r.WR_SALAM, "
        "r.WR_ABSAM, r.wr_healthpay, r.WR_IncTax, r.WR_PAYAM2, CASE WHEN r.WR_TAXAM < 0 "
        "OR r.WR_TAXAM2 < 0 THEN 0 ELSE r.WR_TAXAM2 END, r.WR_BASAM2, r.WR_OVTAM2, r.WR_BADAM2, "
        "r.WR_MAKAM2, r.WR_JAZAM2, r.WR_GARAM2, r.WR_ABSAM2, r.wr_others2, r.wr_healthpay2, "
        "ifnull(r.WR_RCRD1, 0), ifnull(r.WR_RCRD2, 0), r.WR_UpDate, r.WR_BgDate, r.WR_UnPHolAm, "
        "r.WR_UnPHolAm2, r.WR_SERNO, r.wr_curcode, w.W_NAME, w.W_IDNO, w.W_SEX, w.W_SOC, "
        "w.W_CHLD, w.w_wifes, w.w_relatives, w.w_univ_kids, w.W_SOLAC, w.w_rent_house, "
        "w.w_rent_pay, w.w_edikhar, w.w_buy_house, w.w_pay_months, w.w_house_pay, w.W_WRKPL, "
        "c.Cur_Short, c.Cur_Desc, CASE r.WR_RATBTYP WHEN 1 THEN 'شهري' WHEN 2 THEN 'يومي' "
        "WHEN 3 THEN 'ساعة/قطعة' ELSE '*****' END, "
        + amount("WR_ADDTOT") + " - " + amount("WR_BASAM") + ", " + underTax("") + ", "
        + underTax("2") + ", " + exemptions + ", max(" + taxable + ", 0), " + underTax("2")
        + " - " + taxable
        + " FROM WRATB r LEFT JOIN WORKER w ON w.W_NUM = r.WR_NUM "
          "LEFT JOIN CurTypes c ON c.Cur_Code = r.wr_curcode "
          "LEFT JOIN (SELECT ifnull(REDPC, 0) AS resident, ifnull(medical_pay, 0) AS medical, "
          "ifnull(WIFE, 0) AS wife, ifnull(KIDS, 0) AS child, ifnull(UNIV, 0) AS university, "
          "ifnull(relative_pay, 0) AS relative, ifnull(rent, 0) AS rent, "
          "ifnull(house_buy, 0) AS houseBuy FROM WTAX2 LIMIT 1) x "
          "ORDER BY r.WR_YEAR, r.WR_MON, r.WR_NUM";
    return sql;
}

// The list's count and totals in one pass over the salary rows (every row is listed).
const char *const SalaryTotalsSql =
    "SELECT count(*), sum(WR_BASAM), sum(WR_OVTAM), sum(WR_BADAM), sum(WR_MAKAM), "
    "sum(WR_PAYAM), sum(WR_ABSAM), sum(WR_TASAM) FROM WRATB";

void SalaryList(benchmark::State &state)
{
    Company &c = company();
    Payroll::SalaryReport report(*c.workers, 1);
    // As the page's grid shows it: a long list read a screen at a time.
    report.QWratb.setPageLongResults(true);
    report.run({});
    Bench::Counted counted(state, "SalaryList");
    for (auto _ : state) {
        report.run({});
        firstScreen(report.QWratb);
        benchmark::DoNotOptimize(report.QSWratb.field(s("SPayAm")).asFloat());
    }
    counted.done();
    // The answer: every row of the list, every column, then its count and totals.
    Bench::Answer program = Bench::datasetAnswer(report.QWratb);
    Bench::Answer totals = Bench::datasetAnswer(report.QSWratb);
    totals.front().prepend(report.QWratb.recordCount());
    program.push_back(totals.front());
    sqlite3 *db = openBare();
    Bench::Answer bare = Bench::bareAnswer(db, salaryListSql());
    for (QVariantList &row : Bench::bareAnswer(db, SalaryTotalsSql))
        bare.push_back(std::move(row));
    sqlite3_close(db);
    Bench::checkAnswer(state, program, bare);
}

void BareSalaryList(benchmark::State &state)
{
    company();
    sqlite3 *db = openBare();
    const QByteArray screen = salaryListSql() + " LIMIT " + QByteArray::number(ScreenRows);
    {
        Bench::BareStatements statements(db, {SalaryTotalsSql, screen.constData()});
        statements.run();   // once untimed, as the program's page has run before
        Bench::Counted counted(state, "BareSalaryList");
        for (auto _ : state)
            statements.run();
    }
    sqlite3_close(db);
}

// The projects' totals: each project's salary rows counted and summed in one grouped statement,
// project by project (its employees by work place, their rows by employee), so that the groups
// come in order without a sort of the salary rows.
const char *const ProjectTotalsSql =
    "SELECT p.code, p.desc11, count(r.WR_NUM), sum(r.WR_BASAM), sum(r.WR_OVTAM), "
    "sum(r.WR_BADAM), sum(r.WR_MAKAM), sum(r.WR_PAYAM), sum(r.WR_ABSAM) FROM WPROJ p "
    "CROSS JOIN WORKER w ON w.W_WRKPL = p.code CROSS JOIN WRATB r ON r.WR_NUM = w.W_NUM "
    "GROUP BY p.code ORDER BY p.code";

// The grand totals the page shows under the projects, added up from their rows.
QVariantList grandTotals(const Bench::Answer &projects)
{
    QVariantList totals;
    for (int column = 2; column < 9; ++column) {
        QVariant sum;
        for (const QVariantList &row : projects)
            if (!row[column].isNull())
                sum = column == 2 ? QVariant(sum.toLongLong() + row[column].toLongLong())
                                  : QVariant(sum.toDouble() + row[column].toDouble());
        totals.append(column == 2 && sum.isNull() ? QVariant(0) : sum);
    }
    return totals;
}

void ProjectTotals(benchmark::State &state)
{
    Company &c = company();
    Payroll::ProjectSalaryTotals totals(*c.workers);
    totals.run({});
    Bench::Counted counted(state, "ProjectTotals");
    for (auto _ : state) {
        totals.run({});
        firstScreen(totals.QProjWratb);
    }
    counted.done();
    Bench::Answer program = Bench::datasetAnswer(totals.QProjWratb);
    program.push_back(Bench::datasetAnswer(totals.QTProjWratb).front());
    sqlite3 *db = openBare();
    Bench::Answer bare = Bench::bareAnswer(db, ProjectTotalsSql);
    sqlite3_close(db);
    bare.push_back(grandTotals(bare));
    Bench::checkAnswer(state, program, bare);
}

void BareProjectTotals(benchmark::State &state)
{
    company();
    sqlite3 *db = openBare();
    sqlite3_stmt *projects = nullptr;
    sqlite3_prepare_v2(db, ProjectTotalsSql, -1, &projects, nullptr);
    auto run = [projects] {
        double sums[7] = {};
        while (sqlite3_step(projects) == SQLITE_ROW) {
            Bench::readRow(projects);
            for (int column = 2; column < 9; ++column)
                sums[column - 2] += sqlite3_column_double(projects, column);
        }
        sqlite3_reset(projects);
        benchmark::DoNotOptimize(sums);
    };
    run();   // once untimed, as the program's page has run before
    Bench::Counted counted(state, "BareProjectTotals");
    for (auto _ : state)
        run();
    counted.done();
    sqlite3_finalize(projects);
    sqlite3_close(db);
}

// Each statistic through SQLite alone: its table grouped by employee (by leave type) in its
// index's order, each group's active employee's name looked up.
const char *statisticSql(int kind)
{
    switch (kind) {
    case 7:
        return "SELECT d.WD_NUM, (SELECT W_NAME FROM WORKER WHERE W_NUM = d.WD_NUM AND W_FLAG = 1), "
               "sum(CAST(substr(d.WD_OVTMHR, 1, 2) AS INTEGER)) FROM WDAWAM d GROUP BY d.WD_NUM "
               "ORDER BY d.WD_NUM";
    case 8:
        return "SELECT d.WD_NUM, (SELECT W_NAME FROM WORKER WHERE W_NUM = d.WD_NUM AND W_FLAG = 1), "
               "count(d.WD_DATE) FROM WDAWAM d GROUP BY d.WD_NUM ORDER BY d.WD_NUM";
    case 9:
        return "SELECT h.WH_NUM, (SELECT W_NAME FROM WORKER WHERE W_NUM = h.WH_NUM AND W_FLAG = 1), "
               "sum(h.WH_DAYS) FROM WHOLDAY h GROUP BY h.WH_NUM ORDER BY h.WH_NUM";
    case 10:
        return "SELECT h.WH_TYPE, (SELECT wht_desc FROM whol_type WHERE wht_num = h.WH_TYPE), "
               "sum(h.WH_DAYS) FROM WHOLDAY h GROUP BY h.WH_TYPE ORDER BY h.WH_TYPE";
    case 11:
        return "SELECT r.WR_NUM, (SELECT W_NAME FROM WORKER WHERE W_NUM = r.WR_NUM AND W_FLAG = 1), "
               "sum(r.WR_TAXAM2) FROM WRATB r GROUP BY r.WR_NUM ORDER BY r.WR_NUM";
    default:
        return "";
    }
}

void Statistics(benchmark::State &state)
{
    Company &c = company();
    Payroll::PersonnelStatistics statistics(*c.workers);
    const int kind = int(state.range(0));
    statistics.run(kind);
    Bench::Counted counted(state, "Statistics", {kind});
    for (auto _ : state) {
        statistics.run(kind);
        benchmark::DoNotOptimize(statistics.slices());
    }
    counted.done();
    sqlite3 *db = openBare();
    Bench::checkAnswer(state, Bench::datasetAnswer(statistics.query),
                       Bench::bareAnswer(db, statisticSql(kind)));
    sqlite3_close(db);
}

void BareStatistics(benchmark::State &state)
{
    company();
    sqlite3 *db = openBare();
    const int kind = int(state.range(0));
    {
        Bench::BareStatements statement(db, {statisticSql(kind)});
        statement.run();   // once untimed, as the program's page has run before
        Bench::Counted counted(state, "BareStatistics", {kind});
        for (auto _ : state)
            statement.run();
    }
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
