// Measures the month's salaries and their accrual entries on a generated company of 2,000
// employees (a fifth paid in dollars, the income tax in dollars, every tenth taxed), with a month
// of attendance (April 2024, 30 days each), a leave for every 7th, a loan for every 5th, an
// advance for every 3rd and a penalty for every 11th, beside the same work done with SQLite
// alone, in the same run:
//   MonthCalculation  every employee's row of April through Payroll::calculateAllSalaries (one
//                     transaction)
//   BareMonth         the same sources read with SQLite alone (attendance, leave, loans,
//                     advances, penalties, rewards and accounts per employee) and 2,000 rows
//                     written in one transaction
//   Accruals          the accrual entries of the 2,000 rows through Payroll::postSalaryAccruals
//   BareAccruals      2,000 entry headers and their lines inserted with SQLite alone and the
//                     accounts re-balanced by one grouped statement, in one transaction
// Run: build/bench/payroll_bench (DAFATIR_BENCH_EMPLOYEES changes the 2,000).

#include "payroll/payrollrules.h"
#include "payroll/salarycalculation.h"
#include "payroll/salaryentries.h"
#include "personnel/tdm_workers.h"

#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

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
        for (Platform::Dataset *dataset : {&workers->TWORKER, &workers->TWRATB, &workers->WQard})
            dataset->open();
        workers->MonthWorkDays = 30;
    }

    void generate()
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        Platform::TransactionGuard transaction(db);
        db.execute(s("INSERT INTO CurTypes (Cur_Code, Cur_Desc) VALUES (2, 'دولار')"));
        db.execute(s("UPDATE WTAX2 SET REDPC = 9000, cur_code = 2"));
        db.execute(s("DELETE FROM WTAX"));
        db.execute(s("INSERT INTO WTAX (T_SERL, T_SALA, T_NESB) VALUES (1, 10000, 5), "
                     "(2, 20000, 10), (3, 30000, 15)"));
        db.execute(s("INSERT INTO whol_type (wht_num, wht_desc, wht_type) VALUES "
                     "(1, 'سنوية', 1), (2, 'بدون راتب', 2)"));
        db.execute(s("UPDATE Accnts SET acno = 92201 WHERE no = 14"));
        for (int day = 1; day <= 30; ++day)
            db.execute(s("INSERT INTO CurPrice (Cur_Code, Cur_Date, Cur_time, Cur_Price) "
                         "VALUES (2, :d, '12:00:00', 3.5)"),
                       {{s("d"), QDate(2024, 4, day)}});
        for (const auto &[account, currency] :
             std::initializer_list<std::pair<int, int>>{{92201, 1}, {91301, 1}, {91101, 1}})
            db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR) VALUES (:a, 'حساب', :c)"),
                       {{s("a"), account}, {s("c"), currency}});
        Bench::addDepartments(db, 10, 95100);
        Bench::Employees employee(db, s(", W_RATBTP, w_curcode, w_salary, W_RATBDY, W_HRDAY, "
                                        "W_HRDAY2, W_WRKPL, W_INTAX, W_SOLAC, W_KhasmTabt"),
                                  s(", :t, :c, :salary, :daily, '08:00:00', 8, :p, :tax, '91301', "
                                    "10"));
        const QString day = s("INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, "
                              "WD_OVTMHR, WD_ABSHR, WD_RATBDY, WD_BASAM, WD_OTAM, WD_OTAM2, "
                              "WD_ABSAM, WD_ABSAM2, WD_Badlat, WD_TOTAM, WD_TOTAM2, WD_WRKPL) "
                              "VALUES (:n, :d, '08:00:00', '16:30:00', '00:30:00', '00:00:00', "
                              "100, 100, 6.25, 1.79, 0, 0, 0, 106.25, 30.36, :p)");
        for (int number = 1; number <= employees(); ++number) {
            const int place = number % 10 + 1;
            const bool dollars = number % 5 == 0;
            const int type = number % 4 == 0 ? 2 : 1;
            employee.add(number, {{s("t"), type}, {s("c"), dollars ? 2 : 1},
                                  {s("salary"), dollars ? 1000 : 3100}, {s("daily"), 100},
                                  {s("p"), place}, {s("tax"), number % 10 == 0 ? 1 : 0}});
            db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR) VALUES (:a, 'موظف', 1)"),
                       {{s("a"), number}});
            for (int date = 1; date <= 30; ++date)
                db.execute(day, {{s("n"), number}, {s("d"), QDate(2024, 4, date)}, {s("p"), place}});
            if (number % 7 == 0)
                db.execute(s("INSERT INTO WHOLDAY (WH_NUM, WH_TYPE, WH_BGDT, WH_UPDT, WH_DAYS) "
                             "VALUES (:n, :t, '2024-04-10', '2024-04-11', 2)"),
                           {{s("n"), number}, {s("t"), number % 2 + 1}});
            if (number % 5 == 1)
                db.execute(s("INSERT INTO WQard (QNum, WNum, QDate, QAmnt, KistAm, PayedAm, "
                             "StillAm) VALUES (:n, :n, '2024-01-01', 1200, 100, 0, 1200)"),
                           {{s("n"), number}});
            if (number % 3 == 0)
                db.execute(s("INSERT INTO WSOLAF (Ws_NUM, Ws_Date, Ws_Amnt) "
                             "VALUES (:n, '2024-04-15', 50)"),
                           {{s("n"), number}});
            if (number % 11 == 0)
                db.execute(s("INSERT INTO punsh (num, pyear, pmonth, type, detail) "
                             "VALUES (:n, 2024, 4, 'خصم', '25')"),
                           {{s("n"), number}});
        }
        transaction.commit();
    }
};

Company &company()
{
    static Company generated;
    return generated;
}

const Payroll::SalaryPeriod April = Payroll::SalaryPeriod::ofMonth(2024, 4);

void clearMonth()
{
    Company &c = company();
    c.dm1f->ADOAccnt.execute(s("DELETE FROM AcTran"));
    c.dm1f->ADOAccnt.execute(s("DELETE FROM AcDaly"));
    c.dm1f->ADOAccnt.execute(s("DELETE FROM WRATB"));
    c.workers->TWRATB.requery();
}

void MonthCalculation(benchmark::State &state)
{
    Company &c = company();
    for (auto _ : state) {
        state.PauseTiming();
        clearMonth();
        state.ResumeTiming();
        const Payroll::SalaryRun run =
            Payroll::calculateAllSalaries(*c.workers, April, 0, 0, 3.5);
        if (run.made != employees())
            state.SkipWithError("not every row was made");
    }
}

// The sources the calculation reads, per employee, and one row written each.
void BareMonth(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = nullptr;
    sqlite3_open(c.path.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    const char *const reads[] = {
        "SELECT W_NAME, W_RATBTP, w_curcode, w_salary, W_RATBDY, W_KhasmTabt, W_INTAX, "
        "W_BGWRK, W_SOLAC, w_healthpay FROM WORKER WHERE W_NUM = ?1",
        "SELECT Count(WD_NUM), Sum(WD_OTAM), Sum(WD_OTAM2), Sum(WD_absAM), Sum(WD_absAM2), "
        "Sum(WD_Badlat), Sum(WD_TOTAM), Sum(WD_TOTAM2) FROM WDAWAM WHERE WD_NUM = ?1 "
        "AND WD_DATE >= '2024-04-01' AND WD_DATE < '2024-05-01'",
        "SELECT Sum(WH_DAYS) FROM WHOLDAY WHERE WH_NUM = ?1 AND WH_BGDT >= '2024-04-01' "
        "AND WH_BGDT < '2024-05-01'",
        "SELECT QNum, KistAm, StillAm FROM WQard WHERE WNum = ?1 AND StillAm > 0",
        "SELECT Sum(Ws_Amnt) FROM WSOLAF WHERE Ws_NUM = ?1 AND Ws_Date >= '2024-04-01' "
        "AND Ws_Date < '2024-05-01'",
        "SELECT type, detail FROM punsh WHERE num = ?1 AND pyear = 2024 AND pmonth = 4",
        "SELECT aMNT FROM MKAFAT WHERE num = ?1 AND pyear = 2024 AND pmonth = 4",
        "SELECT MS_LBAL FROM Facmast WHERE MS_NUM = ?1",
    };
    std::vector<sqlite3_stmt *> statements;
    for (const char *sql : reads) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        statements.push_back(statement);
    }
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO WRATB (WR_NUM, WR_YEAR, WR_MON, WR_DAYS, WR_BASAM, "
                           "WR_BASAM2, WR_OVTAM, WR_ABSAM, WR_SALAM, WR_GARAM, WR_JAZAM, "
                           "WR_TAXAM, WR_ADDTOT, WR_MINTOT, WR_PAYAM, WR_PAYAM2, wr_CurPrice) "
                           "VALUES (?1, 2024, 4, 30, ?2, ?3, ?4, 0, ?5, ?6, ?7, 0, ?2, ?8, ?9, "
                           "?10, 3.5)",
                       -1, &insert, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        clearMonth();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int number = 1; number <= employees(); ++number) {
            double figures[8] = {};
            int at = 0;
            for (sqlite3_stmt *statement : statements) {
                sqlite3_bind_int(statement, 1, number);
                while (sqlite3_step(statement) == SQLITE_ROW)
                    figures[at % 8] += sqlite3_column_double(statement, 1);
                sqlite3_reset(statement);
                ++at;
            }
            const double basic = 3100;
            sqlite3_bind_int(insert, 1, number);
            sqlite3_bind_double(insert, 2, basic);
            sqlite3_bind_double(insert, 3, basic / 3.5);
            sqlite3_bind_double(insert, 4, figures[1]);
            sqlite3_bind_double(insert, 5, figures[4]);
            sqlite3_bind_double(insert, 6, figures[3]);
            sqlite3_bind_double(insert, 7, 10);
            sqlite3_bind_double(insert, 8, figures[3] + figures[4] + 10);
            sqlite3_bind_double(insert, 9, basic - figures[3] - figures[4] - 10);
            sqlite3_bind_double(insert, 10, (basic - figures[3] - figures[4] - 10) / 3.5);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// The month's rows as the calculation makes them, once, for the accrual benchmarks.
std::vector<qint64> monthRows()
{
    Company &c = company();
    if (c.dm1f->ADOAccnt.scalar(s("SELECT COUNT(*) FROM WRATB")).toInt() != employees()) {
        clearMonth();
        Payroll::calculateAllSalaries(*c.workers, April, 0, 0, 3.5);
    }
    std::vector<qint64> keys;
    Platform::Statement rows(c.dm1f->ADOAccnt, s("SELECT WR_SERNO FROM WRATB ORDER BY WR_NUM"));
    while (rows.next())
        keys.push_back(rows.value(0).toLongLong());
    return keys;
}

void clearEntries()
{
    Company &c = company();
    c.dm1f->ADOAccnt.execute(s("DELETE FROM AcTran"));
    c.dm1f->ADOAccnt.execute(s("DELETE FROM AcDaly"));
    c.dm1f->ADOAccnt.execute(s("UPDATE WRATB SET WR_RCRD1 = 0"));
}

void Accruals(benchmark::State &state)
{
    Company &c = company();
    const std::vector<qint64> keys = monthRows();
    for (auto _ : state) {
        state.PauseTiming();
        clearEntries();
        state.ResumeTiming();
        const Payroll::AccrualBatch batch = Payroll::postSalaryAccruals(*c.workers, keys);
        if (batch.posted != int(keys.size()))
            state.SkipWithError("not every row was posted");
    }
}

void BareAccruals(benchmark::State &state)
{
    Company &c = company();
    const std::vector<qint64> keys = monthRows();
    sqlite3 *db = nullptr;
    sqlite3_open(c.path.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(db, "SELECT R.WR_NUM, R.WR_PAYAM, R.WR_SALAM, R.WR_GARAM, R.WR_TAXAM, "
                           "W.W_WRKPL FROM WRATB R JOIN WORKER W ON W.W_NUM = R.WR_NUM "
                           "WHERE R.WR_SERNO = ?1",
                       -1, &read, nullptr);
    sqlite3_stmt *header = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO AcDaly (Dl_Date, Dl_BType, Dl_Bill, Dl_Cur, Dl_note1) "
                           "VALUES ('2024-04-30', 251, ?1, 1, 'استحقاق راتب')",
                       -1, &header, nullptr);
    sqlite3_stmt *line = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, "
                           "Tr_Cur) VALUES (?1, ?2, ?3, ?4, 0, 1)",
                       -1, &line, nullptr);
    sqlite3_stmt *mark = nullptr;
    sqlite3_prepare_v2(db, "UPDATE WRATB SET WR_RCRD1 = ?1 WHERE WR_SERNO = ?2", -1, &mark,
                       nullptr);
    auto addLine = [line](sqlite3_int64 entry, double account, int side, double amount) {
        if (amount == 0)
            return;
        sqlite3_bind_int64(line, 1, entry);
        sqlite3_bind_double(line, 2, account);
        sqlite3_bind_int(line, 3, side);
        sqlite3_bind_double(line, 4, amount);
        sqlite3_step(line);
        sqlite3_reset(line);
    };
    for (auto _ : state) {
        state.PauseTiming();
        clearEntries();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (qint64 key : keys) {
            sqlite3_bind_int64(read, 1, key);
            sqlite3_step(read);
            const int number = sqlite3_column_int(read, 0);
            const double pay = sqlite3_column_double(read, 1) + sqlite3_column_double(read, 2);
            const double loan = sqlite3_column_double(read, 3);
            const double tax = sqlite3_column_double(read, 4);
            const double project = 95100 + sqlite3_column_int(read, 5);
            sqlite3_reset(read);
            sqlite3_bind_int(header, 1, number);
            sqlite3_step(header);
            sqlite3_reset(header);
            const sqlite3_int64 entry = sqlite3_last_insert_rowid(db);
            addLine(entry, project, 1, pay + loan + tax);
            addLine(entry, number, 2, pay);
            addLine(entry, 91301, 2, loan);
            addLine(entry, 92201, 2, tax);
            sqlite3_bind_int64(mark, 1, entry);
            sqlite3_bind_int64(mark, 2, key);
            sqlite3_step(mark);
            sqlite3_reset(mark);
        }
        sqlite3_exec(db,
                     "UPDATE Facmast SET "
                     "MS_DBBAL = (SELECT COALESCE(SUM(Tr_Amnt1), 0) FROM AcTran "
                     "WHERE Tr_Num = Facmast.MS_NUM AND Tr_type = 1 AND Tr_Deleted = 0), "
                     "MS_CRBAL = (SELECT COALESCE(SUM(Tr_Amnt1), 0) FROM AcTran "
                     "WHERE Tr_Num = Facmast.MS_NUM AND Tr_type = 2 AND Tr_Deleted = 0) "
                     "WHERE MS_NUM IN (SELECT DISTINCT Tr_Num FROM AcTran)",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt *statement : {read, header, line, mark})
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(MonthCalculation)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BareMonth)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Accruals)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BareAccruals)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
