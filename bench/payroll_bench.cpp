// Measures the month's salaries and their accrual entries on a generated company of 2,000
// employees (a fifth paid in dollars, the income tax in dollars, every tenth taxed), with a month
// of attendance (April 2024, 30 days each, allowances on some days), a leave for every 7th, a
// loan for every 5th, an advance for every 3rd, a penalty for every 11th, allowances and health
// insurance in the employee file for many and a hire in the month for a few, beside the same
// work done with SQLite alone, in the same run:
//   MonthCalculation  every employee's row of April through Payroll::calculateAllSalaries (one
//                     transaction)
//   BareMonth         the same rows with SQLite alone: each source read once for every
//                     employee (attendance, leave, advances, penalties, rewards, balances, the
//                     tax table), every column the program writes worked out and written by
//                     one insert a row, in one transaction; the stored rows are compared with
//                     the program's, column by column
//   Accruals          the accrual entries of the 2,000 rows through Payroll::postSalaryAccruals
//   BareAccruals      the 2,000 entries with SQLite alone: headers, lines and row marks, the
//                     accounts re-balanced by one grouped statement, in one transaction; the
//                     entries, marks and chart figures are compared with the program's
// Run: build/bench/payroll_bench (DAFATIR_BENCH_EMPLOYEES changes the 2,000).

#include "payroll/payrollrules.h"
#include "payroll/salarycalculation.h"
#include "payroll/salaryentries.h"
#include "personnel/tdm_workers.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/dataset.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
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
                              "WD_ABSAM, WD_ABSAM2, WD_Badlat, WD_Badlat2, WD_TOTAM, WD_TOTAM2, "
                              "WD_WRKPL) VALUES (:n, :d, '08:00:00', '16:30:00', '00:30:00', "
                              "'00:00:00', 100, 100, 6.25, 1.79, 0, 0, :b, :b2, 106.25 + :b, "
                              "30.36 + :b2, :p)");
        for (int number = 1; number <= employees(); ++number) {
            const int place = number % 10 + 1;
            const bool dollars = number % 5 == 0;
            const int type = number % 4 == 0 ? 2 : 1;
            employee.add(number, {{s("t"), type}, {s("c"), dollars ? 2 : 1},
                                  {s("salary"), dollars ? 1000 : 3100}, {s("daily"), 100},
                                  {s("p"), place}, {s("tax"), number % 10 == 0 ? 1 : 0}});
            addAllowances(db, number, dollars);
            db.execute(s("INSERT INTO Facmast (MS_NUM, MS_DESC, MS_CUR) VALUES (:a, 'موظف', 1)"),
                       {{s("a"), number}});
            // Every 4th from the 1st has an allowance on every 5th day (in dollars too); every
            // 111th from the 17th is hired in the month and attends from his first day.
            const int hired = number % 111 == 17 ? 8 + number % 7 : 1;
            if (hired > 1)
                db.execute(s("UPDATE WORKER SET W_BGWRK = :h WHERE W_NUM = :n"),
                           {{s("h"), QDate(2024, 4, hired)}, {s("n"), number}});
            for (int date = hired; date <= 30; ++date) {
                const bool allowance = number % 4 == 1 && date % 5 == 0;
                db.execute(day, {{s("n"), number}, {s("d"), QDate(2024, 4, date)},
                                 {s("b"), allowance ? 15.0 : 0.0},
                                 {s("b2"), allowance ? 4.29 : 0.0}, {s("p"), place}});
            }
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
            // Every other penalty gives its amount in dollars too.
            if (number % 11 == 0)
                db.execute(s("INSERT INTO punsh (num, pyear, pmonth, type, detail, detail2) "
                             "VALUES (:n, 2024, 4, 'خصم', '25', :second)"),
                           {{s("n"), number},
                            {s("second"), number % 22 == 0 ? QVariant(s(" 7.14")) : QVariant()}});
        }
        transaction.commit();
    }

    // The employee file's allowances and health insurance of employee `number` (in dollars when
    // he is paid in them): housing for every 3rd, monthly; food for every 6th, by the day;
    // transport for every 8th, monthly (so prorated by his days); another allowance for every
    // 9th, monthly or by the day; health insurance for every 4th, its dollar amount given for
    // half of them.
    static void addAllowances(Platform::Connection &db, int number, bool dollars)
    {
        auto amount = [number, dollars](int every, int at, double value) {
            return number % every == at ? QVariant(dollars ? value * 3 / 10 : value) : QVariant();
        };
        db.execute(s("UPDATE WORKER SET w_bad_house = :house, w_bad_house_type = 1, "
                     "w_bad_food = :food, w_bad_food_type = 2, w_bad_trans = :trans, "
                     "w_bad_trans_type = 1, w_bad_others = :others, w_bad_others_type = :kind, "
                     "w_healthpay = :health, w_healthpay2 = :health2 WHERE W_NUM = :n"),
                   {{s("house"), amount(3, 1, 300)}, {s("food"), amount(6, 2, 5)},
                    {s("trans"), amount(8, 3, 50)}, {s("others"), amount(9, 4, 40)},
                    {s("kind"), number % 18 == 4 ? 2 : 1},
                    {s("health"), number % 4 == 2 ? QVariant(25.5) : QVariant()},
                    {s("health2"), number % 8 == 6 ? QVariant(7.25) : QVariant()},
                    {s("n"), number}});
    }
};

Company &company()
{
    static Company generated;
    return generated;
}

const Payroll::SalaryPeriod April = Payroll::SalaryPeriod::ofMonth(2024, 4);

// Runs the statements of `script` (";"-separated) one at a time on the program's connection:
// as a script they would finalize the statements it keeps prepared, as no routine of the
// program between two runs does.
void runEach(const QString &script)
{
    for (const QString &sql : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!sql.trimmed().isEmpty())
            company().dm1f->ADOAccnt.execute(sql);
}

// The month's rows and entries deleted, on the connection the next timed part works on: a
// connection whose file another one changed reads its pages again.
const char *const ClearMonthSql = "DELETE FROM AcTran; DELETE FROM AcDaly; DELETE FROM WRATB;";

void clearMonth()
{
    Company &c = company();
    runEach(s(ClearMonthSql));
    c.workers->TWRATB.requery();
}

// Every column of the month's rows but the key, in employee order: what the calculation wrote.
Bench::Answer monthAnswer()
{
    sqlite3 *db = Bench::openBare(company().path);
    const Bench::Answer rows = Bench::bareAnswer(
        db, "SELECT WR_NUM, Wr_NAME, WR_MON, WR_YEAR, WR_DAYS, WR_HPDAYS, WR_FLAG1, WR_FLAG2, "
            "WR_RCRD1, WR_RCRD2, WR_BASAM, WR_BASAM2, WR_ABSAM, WR_ABSAM2, WR_TAXAM, WR_TAXAM2, "
            "WR_SALAM, WR_SALAM2, WR_GARAM, WR_GARAM2, WR_JAZAM, WR_JAZAM2, WR_MAKAM, WR_MAKAM2, "
            "WR_BADAM, WR_BADAM2, WR_LATAM, WR_LATAM2, wr_healthpay, wr_healthpay2, WR_OVTAM, "
            "WR_OVTAM2, WR_ADDTOT, WR_ADDTOT2, WR_PAYAM, WR_PAYAM2, WR_MINTOT, WR_MINTOT2, "
            "WR_RATBDAY, WR_RATBDAY2, WR_RATBTYP, wr_holdaycount, wr_curcode, USER_NO, wr_others, "
            "wr_others2, WR_OVTHR, WR_ABSHR, wr_CurPrice, WR_IncTax, WR_BgDate, WR_UpDate, "
            "WR_Class, WR_QardNo, WR_UnPHolAm, WR_UnPHolAm2, WR_TASAM, WR_TASAM2, WR_HWDAYS "
            "FROM WRATB ORDER BY WR_NUM");
    sqlite3_close(db);
    return rows;
}

// The month's rows as the program wrote them in the last run of MonthCalculation.
Bench::Answer storedMonth;

// ... made once here when that benchmark did not run.
const Bench::Answer &programMonth()
{
    Bench::Answer &rows = storedMonth;
    if (rows.empty()) {
        clearMonth();
        Payroll::calculateAllSalaries(*company().workers, April, 0, 0, 3.5);
        rows = monthAnswer();
    }
    return rows;
}

void MonthCalculation(benchmark::State &state)
{
    Company &c = company();
    Bench::Counted counted(state, "MonthCalculation");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        clearMonth();
        state.ResumeTiming();
        counted.resume();
        const Payroll::SalaryRun run =
            Payroll::calculateAllSalaries(*c.workers, April, 0, 0, 3.5);
        if (run.made != employees())
            state.SkipWithError("not every row was made");
    }
    counted.done();
    storedMonth = monthAnswer();
}

// To the cent as the program rounds an amount: its quotient by 0.01 in extended precision to
// the nearest whole (the even one at a half), so that an amount a hair below a half cent, as
// 3.5 × 19.17 is, goes down as it does there and not up as amount × 100 in double would.
double round2(double amount)
{
    constexpr long double cent = 0.01;
    return double(std::nearbyintl(amount / cent) * cent);
}

// The company's file opened with SQLite alone, with the program's connection settings.
sqlite3 *openBare()
{
    return Bench::openBare(company().path);
}

// A statement of the bare side prepared (a statement that does not prepare ends the run).
sqlite3_stmt *prepareBare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
    return statement;
}

// The month's rows computed from the sources read with SQLite alone, each source once for
// every employee, grouped by employee: attendance sums (amounts, allowances, overtime and
// absence hours from their "hh:mm:ss" texts, all-day overtime; each employee's days sought
// through the index by employee and date, which compares no day's date row by row), paid and
// unpaid leave days, advances, the first penalty and reward of the month, the first open loan
// (which comes before the loan account), the chart's balances; the loans the rows deduct from
// re-balanced; the income tax from the tax table read once; the employee file's allowances by
// their kinds, health insurance and the days before a hire in the month; every column the
// program writes, by one insert per row, in one transaction. The rules are those of monthly and
// daily employees, paid locally or in the income-tax currency at 3.5.
void BareMonth(benchmark::State &state)
{
    const Bench::Answer &program = programMonth();
    sqlite3 *const db = openBare();
    auto prepare = [db](const char *sql) { return prepareBare(db, sql); };
    sqlite3_stmt *const people = prepare(
        "SELECT W_NUM, W_NAME, W_RATBTP, w_curcode, w_salary, W_RATBDY, W_RATBDY2, "
        "W_KhasmTabt, W_INTAX, W_SOLAC, W_SOLKST, CASE WHEN W_RATBTP = 1 "
        "AND W_BGWRK >= '2024-04-02' THEN julianday(date(W_BGWRK)) - julianday('2024-04-01') "
        "END, w_healthpay, w_healthpay2, w_bad_house, w_bad_house_type, w_bad_food, "
        "w_bad_food_type, w_bad_trans, w_bad_trans_type, w_bad_others, w_bad_others_type "
        "FROM WORKER WHERE W_Flag = 1 ORDER BY W_NUM");
    sqlite3_stmt *const days = prepare(
        "SELECT WD_NUM, Count(*), "
        "Total(CASE WHEN WD_OVTMHR <> '00:00:00' THEN WD_OVTMHR END), "
        "Total(CASE WHEN WD_OVTMHR <> '00:00:00' THEN substr(WD_OVTMHR, 4, 2) END), "
        "Total(CASE WHEN WD_ABSHR <> '00:00:00' THEN WD_ABSHR END), "
        "Total(CASE WHEN WD_ABSHR <> '00:00:00' THEN substr(WD_ABSHR, 4, 2) END), "
        "Total(WD_OTAM), Total(WD_absAM), Total(WD_AllDayOvTm = 1), Total(WD_Badlat), "
        "Total(WD_Badlat2) "
        "FROM WDAWAM INDEXED BY WDAWAM_WD_NUM_WD_DATE WHERE WD_NUM IN (SELECT W_NUM FROM "
        "WORKER) AND WD_DATE >= '2024-04-01' AND WD_DATE < '2024-05-01' GROUP BY WD_NUM");
    sqlite3_stmt *const leave = prepare(
        "SELECT H.WH_NUM, Total(CASE WHEN T.wht_type = 1 THEN H.WH_DAYS END), "
        "Total(CASE WHEN T.wht_type = 2 THEN H.WH_DAYS END) FROM WHOLDAY H "
        "JOIN whol_type T ON T.wht_num = H.WH_TYPE WHERE H.WH_BGDT >= '2024-04-01' "
        "AND H.WH_BGDT < '2024-05-01' GROUP BY H.WH_NUM");
    sqlite3_stmt *const advances = prepare(
        "SELECT Ws_NUM, Total(Ws_Amnt) FROM WSOLAF WHERE Ws_Date >= '2024-04-01' "
        "AND Ws_Date < '2024-05-01' GROUP BY Ws_NUM");
    sqlite3_stmt *const penalties = prepare(
        "SELECT num, type, detail, detail2 FROM punsh WHERE pyear = 2024 AND pmonth = 4 "
        "ORDER BY num DESC, SerNo DESC");
    sqlite3_stmt *const rewards = prepare(
        "SELECT num, aMNT, AMNT2 FROM MKAFAT WHERE pyear = 2024 AND pmonth = 4 "
        "ORDER BY num DESC, SerNo DESC");
    sqlite3_stmt *const loans = prepare(
        "SELECT WNum, QNum, KistAm, StillAm FROM WQard WHERE StillAm > 0 "
        "ORDER BY WNum DESC, QNum DESC");
    sqlite3_stmt *const balances = prepare("SELECT MS_NUM, MS_LBAL FROM Facmast");
    sqlite3_stmt *const settings = prepare(
        "SELECT REDPC + COALESCE(medical_pay, 0) FROM WTAX2 ORDER BY rowid LIMIT 1");
    sqlite3_stmt *const brackets = prepare(
        "SELECT T_SALA, T_NESB FROM WTAX ORDER BY T_SERL, SerNo");
    sqlite3_stmt *const insert = prepare(
        "INSERT INTO WRATB (WR_NUM, Wr_NAME, WR_MON, WR_YEAR, WR_DAYS, WR_HPDAYS, WR_BASAM, "
        "WR_BASAM2, WR_ABSAM, WR_ABSAM2, WR_TAXAM, WR_TAXAM2, WR_SALAM, WR_SALAM2, WR_GARAM, "
        "WR_GARAM2, WR_JAZAM, WR_JAZAM2, WR_MAKAM, WR_MAKAM2, WR_BADAM, WR_BADAM2, WR_LATAM, "
        "WR_LATAM2, wr_healthpay, wr_healthpay2, WR_OVTAM, WR_OVTAM2, WR_ADDTOT, WR_ADDTOT2, "
        "WR_PAYAM, WR_PAYAM2, WR_MINTOT, WR_MINTOT2, WR_RATBDAY, WR_RATBDAY2, WR_RATBTYP, "
        "wr_holdaycount, wr_curcode, USER_NO, wr_others, wr_others2, WR_OVTHR, WR_ABSHR, "
        "wr_CurPrice, WR_IncTax, WR_Class, WR_UnPHolAm, WR_UnPHolAm2, WR_TASAM, WR_TASAM2, "
        "WR_HWDAYS, WR_QardNo) VALUES (?1, ?2, 4, 2024, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
        "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?42, ?43, ?19, ?20, ?44, ?45, ?21, ?22, ?23, ?24, ?25, "
        "?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, 1, ?46, ?47, ?34, ?35, ?36, ?37, 0, ?38, ?39, "
        "?25, ?26, ?40, ?41)");
    sqlite3_stmt *const statements[] = {people, days, leave, advances, penalties, rewards, loans,
                                        balances, settings, brackets, insert};
    const double rate = 3.5;
    auto twin = [rate](double amount) { return round2(amount / rate); };
    // An employee's figures from the grouped reads, by his number.
    struct Sources
    {
        int attended = 0;
        double overtimeHours = 0;
        double absenceHours = 0;
        double overtime = 0;
        double absence = 0;
        int allDayOvertime = 0;
        double allowances = 0;    // the days' allowances, local and in the second currency
        double allowances2 = 0;
        int paidLeave = 0;
        int unpaidLeave = 0;
        double advances = 0;
        double penalty = 0;
        std::optional<double> penalty2;   // the penalty's second-currency amount, when given
        bool rewarded = false;
        double reward = 0;
        double reward2 = 0;
        sqlite3_int64 loanNumber = 0;   // the first open loan, which comes before the account
        double instalment = 0;
    };
    const QByteArray deduction = s("خصم").toUtf8();
    Bench::Counted counted(state, "BareMonth");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        sqlite3_exec(db, ClearMonthSql, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        counted.resume();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        std::vector<Sources> sources(std::size_t(employees()) + 1);
        auto of = [&sources](sqlite3_stmt *statement) -> Sources & {
            const auto number = std::size_t(std::max(0, sqlite3_column_int(statement, 0)));
            if (number >= sources.size())
                sources.resize(number + 1);
            return sources[number];
        };
        while (sqlite3_step(days) == SQLITE_ROW) {
            Sources &f = of(days);
            f.attended = sqlite3_column_int(days, 1);
            f.overtimeHours = sqlite3_column_double(days, 2) + sqlite3_column_double(days, 3) / 60;
            f.absenceHours = sqlite3_column_double(days, 4) + sqlite3_column_double(days, 5) / 60;
            f.overtime = sqlite3_column_double(days, 6);
            f.absence = sqlite3_column_double(days, 7);
            f.allDayOvertime = sqlite3_column_int(days, 8);
            f.allowances = sqlite3_column_double(days, 9);
            f.allowances2 = sqlite3_column_double(days, 10);
        }
        while (sqlite3_step(leave) == SQLITE_ROW) {
            Sources &f = of(leave);
            f.paidLeave = sqlite3_column_int(leave, 1);
            f.unpaidLeave = sqlite3_column_int(leave, 2);
        }
        while (sqlite3_step(advances) == SQLITE_ROW)
            of(advances).advances = sqlite3_column_double(advances, 1);
        // Last to first, so that the first of an employee's month stays.
        while (sqlite3_step(penalties) == SQLITE_ROW) {
            const char *type = reinterpret_cast<const char *>(sqlite3_column_text(penalties, 1));
            Sources &f = of(penalties);
            const bool deducted = type && QByteArray(type).trimmed() == deduction;
            f.penalty = deducted ? sqlite3_column_double(penalties, 2) : 0;
            const QByteArray second =
                QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(penalties, 3)))
                    .trimmed();
            f.penalty2.reset();
            if (deducted && !second.isEmpty())
                f.penalty2 = second.toDouble();
        }
        while (sqlite3_step(rewards) == SQLITE_ROW) {
            Sources &f = of(rewards);
            f.rewarded = true;
            f.reward = sqlite3_column_double(rewards, 1);
            f.reward2 = sqlite3_column_type(rewards, 2) == SQLITE_NULL
                ? f.reward / rate : sqlite3_column_double(rewards, 2);
        }
        while (sqlite3_step(loans) == SQLITE_ROW) {
            Sources &f = of(loans);
            f.loanNumber = sqlite3_column_int64(loans, 1);
            f.instalment = std::min(sqlite3_column_double(loans, 2),
                                    sqlite3_column_double(loans, 3));
        }
        std::unordered_map<double, double> balance;
        while (sqlite3_step(balances) == SQLITE_ROW)
            balance.emplace(sqlite3_column_double(balances, 0),
                            sqlite3_column_double(balances, 1));
        sqlite3_step(settings);
        const double exemptions = sqlite3_column_double(settings, 0);
        std::vector<std::pair<double, double>> taxBrackets;
        while (sqlite3_step(brackets) == SQLITE_ROW)
            taxBrackets.emplace_back(sqlite3_column_double(brackets, 0),
                                     sqlite3_column_double(brackets, 1));
        while (sqlite3_step(people) == SQLITE_ROW) {
            const Sources &f = of(people);
            const int number = sqlite3_column_int(people, 0);
            const int type = sqlite3_column_int(people, 2);
            const bool second = sqlite3_column_type(people, 3) != SQLITE_NULL
                && sqlite3_column_int(people, 3) != 1;
            const double salary = sqlite3_column_double(people, 4);
            const double daily = sqlite3_column_double(people, 5);
            const bool taxed = sqlite3_column_int(people, 8) != 0;
            const int unpaidLeave = type == 1 ? f.unpaidLeave : 0;
            const double fixed = sqlite3_column_double(people, 7) + f.penalty;
            const double fixed2 = f.penalty2 ? *f.penalty2 : twin(fixed);
            const double reward1 = f.rewarded ? f.reward : 0;
            const double reward2 = f.rewarded ? f.reward2 : 0;
            double loan = f.instalment;
            if (f.loanNumber == 0)
                if (const auto found = balance.find(sqlite3_column_double(people, 9));
                    found != balance.end())
                    loan = std::min(sqlite3_column_double(people, 10),
                                    std::max(found->second, 0.0));
            double owing = 0;
            double owed = 0;
            if (const auto found = balance.find(number); found != balance.end())
                (found->second >= 0 ? owing : owed) = std::abs(found->second);
            owing += f.advances;

            const int salaryDays = type == 1 ? 30 - unpaidLeave : f.attended;
            double basic = type == 1 ? salary : daily * salaryDays;
            if (type != 1)
                basic += f.paidLeave * daily;
            const double basic2 = second ? basic : twin(basic);
            if (second)
                basic = round2(basic * rate);
            const double dayWage = type == 1 ? round2(basic / 30) : daily;
            // A monthly employee hired in the month has the days before it deducted as unpaid
            // leave (column 11 holds them).
            const int holidays = unpaidLeave + sqlite3_column_int(people, 11);
            const double unpaid = round2(holidays * dayWage);
            const double unpaid2 = unpaid > 0 ? twin(unpaid) : 0;
            // The allowances in the salary's currency, from columns 14 to 21 (each amount before
            // its kind, 1 monthly): the days' allowances, housing (monthly in full, else by the
            // day), food and transport (monthly prorated by the salary days, else by the day);
            // the other allowance on its own. Local and second-currency amounts as the salary's.
            auto byKind = [&](int column, bool monthlyInFull) {
                const double amount = sqlite3_column_double(people, column);
                if (sqlite3_column_int(people, column + 1) != 1)
                    return salaryDays * amount;
                if (monthlyInFull)
                    return amount;
                return amount > 0 ? salaryDays * amount / 30 : 0.0;
            };
            double allowances = second ? f.allowances2 : f.allowances;
            allowances += byKind(14, true);
            allowances += byKind(16, false);
            allowances += byKind(18, false);
            const double others = byKind(20, false);
            auto local = [&](double amount) { return second ? round2(amount * rate) : amount; };
            auto inSecond = [&](double amount) { return second ? amount : twin(amount); };
            const double health = round2(sqlite3_column_double(people, 12));
            const double health2 = sqlite3_column_type(people, 13) == SQLITE_NULL
                ? twin(health) : round2(sqlite3_column_double(people, 13));
            double tax2 = 0;
            if (taxed) {
                const double taxable = basic2 + inSecond(allowances) + reward2 + twin(f.overtime)
                    + inSecond(others) - (unpaid2 + fixed2 + twin(f.absence) + health2);
                const double annual = taxable * 12 - exemptions;
                double tax = 0;
                double below = 0;
                double rest = annual;
                for (const auto &[bound, percent] : taxBrackets) {
                    if (bound >= annual) {
                        tax += percent / 100 * rest;
                        break;
                    }
                    tax += (bound - below) * percent / 100;
                    rest = annual - bound;
                    below = bound;
                }
                tax2 = twin(round2(rate * round2(tax >= 0 ? tax / 12 : 0)));
            }
            const double tax = round2(rate * tax2);
            // Summed in the order of the row's totals.
            const double additions =
                basic + local(allowances) + reward1 + owed + f.overtime + local(others);
            const double additions2 = basic2 + inSecond(allowances) + reward2 + twin(owed)
                + twin(f.overtime) + inSecond(others);
            const double deductions = fixed + owing + loan + tax + f.absence + health + unpaid;
            const double deductions2 = fixed2 + twin(owing) + twin(loan) + tax2
                + twin(f.absence) + health2 + unpaid2;

            sqlite3_bind_int(insert, 1, number);
            sqlite3_bind_value(insert, 2, sqlite3_column_value(people, 1));
            sqlite3_bind_int(insert, 3, salaryDays);
            sqlite3_bind_int(insert, 4, f.paidLeave);
            const double amounts[] = {basic, basic2, f.absence, twin(f.absence), tax, tax2, owing,
                                      twin(owing), loan, twin(loan), fixed, fixed2, reward1,
                                      reward2};
            for (int i = 0; i < 14; ++i)
                sqlite3_bind_double(insert, 5 + i, amounts[i]);
            sqlite3_bind_double(insert, 19, owed);
            sqlite3_bind_double(insert, 20, twin(owed));
            sqlite3_bind_double(insert, 21, f.overtime);
            sqlite3_bind_double(insert, 22, twin(f.overtime));
            sqlite3_bind_double(insert, 23, additions);
            sqlite3_bind_double(insert, 24, additions2);
            sqlite3_bind_double(insert, 25, std::nearbyint(additions - deductions));
            sqlite3_bind_double(insert, 26, round2(additions2 - deductions2));
            sqlite3_bind_double(insert, 27, deductions);
            sqlite3_bind_double(insert, 28, deductions2);
            sqlite3_bind_double(insert, 29, dayWage);
            // The daily wage in the second currency: a monthly row's from its basic amount,
            // another's from the employee file (his own, else his daily wage at the rate).
            const double ownWage2 = sqlite3_column_double(people, 6);
            sqlite3_bind_double(insert, 30,
                                type == 1        ? round2(basic2 / 30)
                                : ownWage2 != 0  ? ownWage2
                                : second         ? daily
                                                 : round2(daily / rate));
            sqlite3_bind_int(insert, 31, type);
            sqlite3_bind_int(insert, 32, holidays);
            sqlite3_bind_int(insert, 33, second ? sqlite3_column_int(people, 3) : 1);
            sqlite3_bind_double(insert, 34, f.overtimeHours);
            sqlite3_bind_double(insert, 35, f.absenceHours);
            sqlite3_bind_double(insert, 36, rate);
            sqlite3_bind_int(insert, 37, taxed);
            sqlite3_bind_double(insert, 38, unpaid);
            sqlite3_bind_double(insert, 39, unpaid2);
            sqlite3_bind_int(insert, 40, f.allDayOvertime);
            if (f.loanNumber != 0)
                sqlite3_bind_int64(insert, 41, f.loanNumber);
            else
                sqlite3_bind_null(insert, 41);
            sqlite3_bind_double(insert, 42, local(allowances));
            sqlite3_bind_double(insert, 43, inSecond(allowances));
            sqlite3_bind_double(insert, 44, health);
            sqlite3_bind_double(insert, 45, health2);
            sqlite3_bind_double(insert, 46, local(others));
            sqlite3_bind_double(insert, 47, inSecond(others));
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        // The loans the rows deduct from, re-balanced from the salary rows.
        const QByteArray loans =
            "UPDATE WQard SET PayedAm = (SELECT Total(WR_GARAM) FROM WRATB "
            "WHERE WR_QardNo = WQard.QNum), StillAm = ifnull(QAmnt, 0) - (SELECT "
            "Total(WR_GARAM) FROM WRATB WHERE WR_QardNo = WQard.QNum), LPayDate = '"
            + Platform::Clock::today().toString(Qt::ISODate).toUtf8()
            + "' WHERE QNum IN (SELECT WR_QardNo FROM WRATB WHERE WR_QardNo > 0)";
        sqlite3_exec(db, loans.constData(), nullptr, nullptr, nullptr);
        for (sqlite3_stmt *statement : statements)
            sqlite3_reset(statement);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    counted.done();
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
    sqlite3_close(db);
    Bench::checkAnswer(state, program, monthAnswer());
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

// The entries deleted and the rows' marks cleared, with the chart's figures too, so that each
// side writes every one of them; run on the connection the next timed part works on.
const char *const ClearEntriesSql =
    "DELETE FROM AcTran; DELETE FROM AcDaly; UPDATE WRATB SET WR_RCRD1 = 0; "
    "UPDATE Facmast SET MS_DBBAL = NULL, MS_CRBAL = NULL, MS_DBBAL2 = NULL, MS_CRBAL2 = NULL, "
    "MS_LBAL = NULL, MS_LBAL2 = NULL, MS_LDATE = NULL, MS_LRCRD = NULL, Days = NULL;";

void clearEntries()
{
    runEach(s(ClearEntriesSql));
}

// What the accruals wrote: each entry (by its number) with its lines, each row's entry number
// and the chart's figures.
Bench::Answer accrualAnswer()
{
    sqlite3 *db = Bench::openBare(company().path);
    Bench::Answer rows = Bench::bareAnswer(
        db, "SELECT D.Dl_rcrd, D.Dl_Date, D.Dl_BType, D.Dl_Bill, D.Dl_note1, D.Dl_Cur, "
            "D.Dl_User, D.Dl_User2, D.Deleted, D.Dl_Locked, T.Tr_Num, T.Tr_type, T.Tr_Amnt1, "
            "T.Tr_Amnt2, T.Tr_Cur, T.Tr_Date, T.Tr_Deleted, T.Tr_Note, T.Tr_Rcrd FROM AcDaly D "
            "JOIN AcTran T ON T.Tr_DlSerNo = D.Dl_SerNo ORDER BY D.Dl_rcrd, T.Tr_SerNo");
    for (const char *sql :
         {"SELECT R.WR_NUM, D.Dl_rcrd FROM WRATB R LEFT JOIN AcDaly D "
          "ON D.Dl_SerNo = R.WR_RCRD1 ORDER BY R.WR_NUM",
          "SELECT MS_NUM, MS_DBBAL, MS_CRBAL, MS_DBBAL2, MS_CRBAL2, MS_LBAL, MS_LBAL2, MS_LDATE, "
          "MS_LRCRD, Days, MS_LDSALE, MS_LRSALE, MS_LDPURE, MS_LRPURE FROM Facmast "
          "ORDER BY MS_NUM"}) {
        Bench::Answer more = Bench::bareAnswer(db, sql);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    sqlite3_close(db);
    return rows;
}

Bench::Answer storedAccruals;

void Accruals(benchmark::State &state)
{
    Company &c = company();
    const std::vector<qint64> keys = monthRows();
    // Once untimed, as the bare side prepares its statements first.
    clearEntries();
    Payroll::postSalaryAccruals(*c.workers, keys);
    Bench::Counted counted(state, "Accruals");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        clearEntries();
        state.ResumeTiming();
        counted.resume();
        const Payroll::AccrualBatch batch = Payroll::postSalaryAccruals(*c.workers, keys);
        if (batch.posted != int(keys.size()))
            state.SkipWithError("not every row was posted");
    }
    counted.done();
    storedAccruals = accrualAnswer();
}

// The accruals with SQLite alone: the entries' next number read once, the month's rows with
// their amounts, names, project accounts and loan accounts read by one statement, per row a
// header and its lines (the project's debit of the
// credits' sum, then the employee's pay, the loan instalment and the income tax; lines of 0
// left out), the row's mark; then one statement re-balancing the accounts of the lines (every
// figure the program's re-balance stores: the sums, balances, last movement, second-currency
// figures and latest bills), in one transaction.
void BareAccruals(benchmark::State &state)
{
    Company &c = company();
    const std::vector<qint64> keys = monthRows();
    if (storedAccruals.empty()) {
        clearEntries();
        Payroll::postSalaryAccruals(*c.workers, keys);
        storedAccruals = accrualAnswer();
    }
    sqlite3 *const db = openBare();
    auto prepare = [db](const char *sql) { return prepareBare(db, sql); };
    // The moment and the day of the program's one clock.
    const QByteArray now = Platform::Clock::now().toString(s("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const QByteArray today = Platform::Clock::today().toString(Qt::ISODate).toUtf8();
    sqlite3_stmt *const next = prepare(
        "SELECT COALESCE(max(Dl_rcrd), 0) + 1, (SELECT acno FROM Accnts WHERE no = 14), "
        "?1, substr(?1, 12) FROM AcDaly");
    sqlite3_bind_text(next, 1, now.constData(), int(now.size()), SQLITE_STATIC);
    sqlite3_stmt *const read = prepare(
        "SELECT R.WR_NUM, R.WR_SALAM + R.WR_PAYAM - R.WR_LATAM, R.WR_GARAM, R.WR_TAXAM, "
        "P.acnum, W.W_SOLAC, 'استحقاق راتب ' || R.WR_MON || '/' || R.WR_YEAR || '  ' "
        "|| R.Wr_NAME, date(R.WR_YEAR || '-' || printf('%02d', R.WR_MON) || '-01', "
        "'+1 month', '-1 day'), R.WR_SERNO FROM WRATB R JOIN WORKER W ON W.W_NUM = R.WR_NUM "
        "JOIN WPROJ P ON P.code = W.W_WRKPL WHERE R.WR_YEAR = 2024 AND R.WR_MON = 4 "
        "ORDER BY R.WR_NUM");
    sqlite3_stmt *const header = prepare(
        "INSERT INTO AcDaly (Dl_Date, Dl_rcrd, Dl_BType, Dl_Bill, Dl_note1, Dl_Cur, Dl_User, "
        "Dl_Time, CrDate, UpdDate, Dl_User2) VALUES (?1, ?2, 251, ?3, substr(?4, 1, 50), 1, "
        "?5, ?6, ?7, ?7, ?5)");
    sqlite3_stmt *const line = prepare(
        "INSERT INTO AcTran (Tr_DlSerNo, Tr_Num, Tr_type, Tr_Amnt1, Tr_Amnt2, Tr_Cur, Tr_Date) "
        "VALUES (?1, ?2, ?3, ?4, 0, 1, ?5)");
    sqlite3_stmt *const mark = prepare("UPDATE WRATB SET WR_RCRD1 = ?1 WHERE WR_SERNO = ?2");
    // An account kept in a second currency (none here) has its lines' second-currency sums
    // read on their own; the latest sales and purchase bills are looked up by key.
    sqlite3_stmt *const rebalance = prepare(
        "UPDATE Facmast SET MS_DBBAL = T.debit, MS_CRBAL = T.credit, "
        "MS_DBBAL2 = CASE WHEN ifnull(MS_CUR, 0) < 2 THEN 0 ELSE (SELECT total(Tr_Amnt2) "
        "FROM AcTran WHERE Tr_Num = T.account AND Tr_Deleted = 0 AND Tr_type = 1) END, "
        "MS_CRBAL2 = CASE WHEN ifnull(MS_CUR, 0) < 2 THEN 0 ELSE (SELECT total(Tr_Amnt2) "
        "FROM AcTran WHERE Tr_Num = T.account AND Tr_Deleted = 0 AND Tr_type = 2) END, "
        "MS_LBAL = COALESCE(MS_BBAL, 0) + T.debit - T.credit, "
        "MS_LBAL2 = COALESCE(MS_BBAL2, 0) + CASE WHEN ifnull(MS_CUR, 0) < 2 THEN 0 ELSE "
        "(SELECT total(CASE WHEN Tr_type = 1 THEN Tr_Amnt2 WHEN Tr_type = 2 THEN -Tr_Amnt2 END) "
        "FROM AcTran WHERE Tr_Num = T.account AND Tr_Deleted = 0) END, "
        "MS_LDSALE = CASE WHEN T.sale IS NULL THEN MS_LDSALE "
        "ELSE (SELECT Bl_date FROM Fbills WHERE rowid = T.sale) END, "
        "MS_LRSALE = CASE WHEN T.sale IS NULL THEN MS_LRSALE "
        "ELSE (SELECT Bl_num FROM Fbills WHERE rowid = T.sale) END, "
        "MS_LDPURE = CASE WHEN T.purchase IS NULL THEN MS_LDPURE "
        "ELSE (SELECT Bl_date FROM Fbills WHERE rowid = T.purchase) END, "
        "MS_LRPURE = CASE WHEN T.purchase IS NULL THEN MS_LRPURE "
        "ELSE (SELECT Bl_num FROM Fbills WHERE rowid = T.purchase) END, "
        "MS_LDATE = T.last, MS_LRCRD = (SELECT max(D.Dl_rcrd) FROM AcTran L JOIN AcDaly D "
        "ON D.Dl_SerNo = L.Tr_DlSerNo WHERE L.Tr_Num = T.account AND L.Tr_Deleted = 0 "
        "AND L.Tr_Date = T.last), "
        "Days = julianday(?1) - julianday(T.last) "
        "FROM (SELECT Tr_Num AS account, total(CASE WHEN Tr_type = 1 THEN Tr_Amnt1 END) AS debit, "
        "total(CASE WHEN Tr_type = 2 THEN Tr_Amnt1 END) AS credit, max(Tr_Date) AS last, "
        "(SELECT rowid FROM Fbills WHERE Bl_acno = Tr_Num AND Bl_type = 1 AND Deleted = 0 "
        "ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1) AS sale, "
        "(SELECT rowid FROM Fbills WHERE Bl_acno = Tr_Num AND Bl_type = 3 AND Deleted = 0 "
        "ORDER BY Bl_date DESC, Bl_num DESC LIMIT 1) AS purchase "
        "FROM AcTran WHERE Tr_Deleted = 0 GROUP BY Tr_Num) AS T WHERE MS_NUM = T.account");
    sqlite3_bind_text(rebalance, 1, today.constData(), int(today.size()), SQLITE_STATIC);
    auto addLine = [line](sqlite3_int64 entry, double account, int side, double amount,
                          sqlite3_value *date) {
        if (amount == 0)
            return;
        sqlite3_bind_int64(line, 1, entry);
        sqlite3_bind_double(line, 2, account);
        sqlite3_bind_int(line, 3, side);
        sqlite3_bind_double(line, 4, amount);
        sqlite3_bind_value(line, 5, date);
        sqlite3_step(line);
        sqlite3_reset(line);
    };
    Bench::Counted counted(state, "BareAccruals");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        sqlite3_exec(db, ClearEntriesSql, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        counted.resume();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_step(next);
        sqlite3_int64 number = sqlite3_column_int64(next, 0);
        const double taxAccount = sqlite3_column_double(next, 1);
        sqlite3_bind_text(header, 5, "1", -1, SQLITE_STATIC);
        sqlite3_bind_value(header, 6, sqlite3_column_value(next, 3));
        sqlite3_bind_value(header, 7, sqlite3_column_value(next, 2));
        while (sqlite3_step(read) == SQLITE_ROW) {
            const double pay = sqlite3_column_double(read, 1);
            const double loan = sqlite3_column_double(read, 2);
            const double tax = sqlite3_column_double(read, 3);
            sqlite3_value *const date = sqlite3_column_value(read, 7);
            sqlite3_bind_value(header, 1, date);
            sqlite3_bind_int64(header, 2, number++);
            sqlite3_bind_value(header, 3, sqlite3_column_value(read, 0));
            sqlite3_bind_value(header, 4, sqlite3_column_value(read, 6));
            sqlite3_step(header);
            sqlite3_reset(header);
            const sqlite3_int64 entry = sqlite3_last_insert_rowid(db);
            addLine(entry, sqlite3_column_double(read, 4), 1, pay + loan + tax, date);
            addLine(entry, sqlite3_column_double(read, 0), 2, pay, date);
            addLine(entry, sqlite3_column_double(read, 5), 2, loan, date);
            addLine(entry, taxAccount, 2, tax, date);
            sqlite3_bind_int64(mark, 1, entry);
            sqlite3_bind_int64(mark, 2, sqlite3_column_int64(read, 8));
            sqlite3_step(mark);
            sqlite3_reset(mark);
        }
        sqlite3_reset(read);
        sqlite3_reset(next);
        sqlite3_step(rebalance);
        sqlite3_reset(rebalance);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    counted.done();
    for (sqlite3_stmt *statement : {next, read, header, line, mark, rebalance})
        sqlite3_finalize(statement);
    sqlite3_close(db);
    Bench::checkAnswer(state, storedAccruals, accrualAnswer());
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
