// Measures the personnel report window's lists on a generated company of 2,000 employees with a
// year of attendance (250 days each, 500,000 days) and 20,000 leave records, each beside the
// bare SQLite statements that give the same answer, in the same run:
//   Tag1Detail, Tag2ByEmployee, Tag3ByPlace, Tag8Hours, Tag25Late
//                       the totals line opened and read and the list opened after it as the
//                       window opens it (a dataset over the report's query, counted by the
//                       totals line where that counts the list's rows, else by its own count,
//                       and read a screen at a time), the cells of its first screen (20 rows)
//                       read
//   Tag26Month          the monthly sheet of one month built and opened
//   AbsenceMonth        absence recording for a month (every working day of 100 employees)
//                       with its leave records and the employees' leave balances; the rows are
//                       deleted again outside the timing
//   Bare...             the same answers through SQLite alone, each list in its fastest form
//                       (BareList): the first 20 rows read through the list's index with a
//                       limit, the count from the totals line, from the employees or from the
//                       few lines themselves, the totals from the days alone; the sheet built
//                       by one INSERT … SELECT that works out each
//                       day's mark; the day and leave rows inserted as absence recording stores
//                       them (every column) and the balances of their employees updated
// Each answer is compared with the bare statements' once, outside the timing: every row of a
// list with its count and totals, every line and mark of the sheet, and the days, leaves and
// balances absence recording leaves.
// Run: build/bench/personnelreports_bench (DAFATIR_BENCH_EMPLOYEES changes the 2,000).

#include "personnel/personnelreports.h"
#include "personnel/reportactions.h"
#include "personnel/tdm_workers.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "bench/support/rows.h"
#include "core/tdatamodule1.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/field.h"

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

// The fields of `dataset` its statement reads (not the calculated ones prepare() adds).
QStringList statementFields(Platform::Dataset &dataset)
{
    QStringList names;
    for (int field = 0; field < dataset.fieldCount(); ++field)
        if (dataset.fieldAt(field).kind() == Platform::FieldKind::Data)
            names.append(dataset.fieldAt(field).name());
    return names;
}

// The list and its totals line as the window opens them: the totals line first, then the
// list, counted by it where it counts the list's rows.
void openList(Platform::Dataset &rows, Platform::Dataset &sums,
              const PersonnelReports::Query &list, const PersonnelReports::Query &totals)
{
    totals.applyTo(sums);
    PersonnelReports::prepare(sums);
    sums.open();
    const PersonnelReports::Query counted = PersonnelReports::countedBy(list, sums);
    counted.applyTo(rows);
    PersonnelReports::prepare(rows);
    rows.setPageLongResults(true);
    rows.setCountSql(counted.countSql());
    rows.open();
    rows.first();
}

// The list as the window opens it, its first screen read, then its totals line.
void windowList(const PersonnelReports::Query &list, const PersonnelReports::Query &totals)
{
    Company &c = company();
    Platform::Dataset rows(&c.dm1f->ADOAccnt);
    Platform::Dataset sums(&c.dm1f->ADOAccnt);
    openList(rows, sums, list, totals);
    benchmark::DoNotOptimize(rows.recordCount());
    const int shown = std::min(ScreenRows, rows.recordCount());
    for (int row = 0; row < shown; ++row)
        for (int field = 0; field < rows.fieldCount(); ++field)
            benchmark::DoNotOptimize(rows.valueAt(row, field));
    for (int field = 0; field < sums.fieldCount(); ++field)
        benchmark::DoNotOptimize(sums.fieldAt(field).value());
}

// One statement of the bare side run to its end or to `limit` rows, its values read.
void bareStep(sqlite3 *db, const QByteArray &sql, const Platform::Params &params, int limit)
{
    sqlite3_stmt *statement = Bench::prepareBare(db, sql, params);
    int rows = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(statement) == SQLITE_ROW) {
        Bench::readRow(statement);
        ++rows;
    }
    sqlite3_finalize(statement);
}

sqlite3 *bareHandle()
{
    return Bench::openBare(company().path);
}

// A list's answer through SQLite alone, written for the lists measured here (no filter): its
// rows in the list's order (the first screen read with LIMIT), its totals line, and its count
// (a statement of its own, or the totals line's first column where the totals count the very
// rows of the list, or the rows of the list itself where it is short).
struct BareList
{
    // Grouped: a few lines read whole once, each with its days' count and hours, the totals
    // line added up from them (no second pass over the days).
    enum class Count { Statement, TotalsCount, ListRows, Grouped };
    QByteArray rows;     // every row, in order
    QByteArray totals;
    Count count = Count::Statement;
    QByteArray countSql; // with Count::Statement
};

// The first screen of a bare list: its rows statement stopped after ScreenRows rows.
QByteArray screen(const BareList &list)
{
    return list.rows + " LIMIT " + QByteArray::number(ScreenRows);
}

// The seconds of a stored time of day ("HH:mm:ss"), as the lists sum them.
QByteArray seconds(const char *column)
{
    const QByteArray c(column);
    return "(CAST(substr(" + c + ", 1, 2) AS INTEGER) * 3600 + CAST(substr(" + c
        + ", 4, 2) AS INTEGER) * 60 + CAST(substr(" + c + ", 7, 2) AS INTEGER))";
}

// A day's amount in its employee's salary currency.
QByteArray own(const char *column)
{
    const QByteArray c(column);
    return "CASE WHEN w.w_curcode > 1 THEN d." + c + "2 ELSE d." + c + " END";
}

// The days of employees on file: their count and hours, read from the days alone (the
// employees' numbers looked up once, not joined row by row).
QByteArray dayTotals()
{
    return "SELECT count(*), sum(" + seconds("WD_DWMHR") + "), sum(" + seconds("WD_OVTMHR")
        + "), sum(" + seconds("WD_ABSHR") + ") FROM WDAWAM WHERE WD_NUM IN (SELECT W_NUM FROM "
          "WORKER)";
}

// The sums of a group of days: the count and the four amounts in the salary currency.
QByteArray daySums()
{
    return "count(*), sum(" + own("WD_BASAM") + "), sum(" + own("WD_OTAM") + "), sum("
        + own("WD_ABSAM") + "), sum(" + own("WD_TOTAM") + "), sum(" + seconds("d.WD_DWMHR") + ")";
}

// The days by date and employee: the screen read through the date index, the count from the
// totals line (same rows).
const BareList bareDays{
    "SELECT d.WD_DATE, d.WD_NUM, w.W_NAME, w.W_RATBTP, c.Cur_Short, d.WD_WRKPL, p.desc11, "
    "d.WD_ABSCAL, d.WD_DWMHR, " + own("WD_BASAM") + ", d.WD_OVTMHR, d.WD_OTCAL, " + own("WD_OTAM")
        + ", d.WD_ABSHR, " + own("WD_ABSAM") + ", " + own("WD_TOTAM") + ", d.WD_SerNo, h.wht_desc "
          "FROM WDAWAM d JOIN WORKER w ON w.W_NUM = d.WD_NUM "
          "LEFT JOIN WPROJ p ON p.code = d.WD_WRKPL "
          "LEFT JOIN CurTypes c ON c.Cur_Code = w.w_curcode "
          "LEFT JOIN whol_type h ON h.wht_num = d.WD_HolNum ORDER BY d.WD_DATE, d.WD_NUM",
    dayTotals(), BareList::Count::TotalsCount, {}};

// By employee: employees walked in number order with their days through the employee index
// (a group each, no sort), the count the employees with a day.
const BareList bareByEmployee{
    "SELECT d.WD_NUM, w.W_NAME, c.Cur_Short, " + daySums() + " FROM WORKER w "
    "JOIN WDAWAM d ON d.WD_NUM = w.W_NUM LEFT JOIN CurTypes c ON c.Cur_Code = w.w_curcode "
    "GROUP BY w.W_NUM ORDER BY w.W_NUM",
    dayTotals(), BareList::Count::Statement,
    "SELECT count(*) FROM WORKER WHERE EXISTS (SELECT 1 FROM WDAWAM WHERE WD_NUM = W_NUM)"};

// By department and currency: a few lines from one pass over the days in their table's order
// (each day's employee and department by their keys), read whole once with the overtime and
// absence hours of each line; the count is the lines read and the totals line the sum of the
// lines' days and hours (the days of the departments listed, as the list's totals count them).
const BareList bareByPlace{
    "SELECT p.code, p.desc11, c.Cur_Short, " + daySums() + ", sum(" + seconds("d.WD_OVTMHR")
        + "), sum(" + seconds("d.WD_ABSHR") + ") FROM WDAWAM d CROSS JOIN WORKER w "
          "CROSS JOIN WPROJ p LEFT JOIN CurTypes c ON c.Cur_Code = w.w_curcode "
          "WHERE w.W_NUM = d.WD_NUM AND p.code = d.WD_WRKPL GROUP BY p.code, w.w_curcode "
          "ORDER BY p.code, w.w_curcode",
    {}, BareList::Count::Grouped, {}};

// The columns of a grouped bare list's rows: the list's own, then the overtime and absence
// seconds of its days.
constexpr int GroupedExtra = 2;

// A grouped bare list's lines (without the two extra columns) and its totals line added up from
// them: the count of days and the worked, overtime and absence seconds.
std::pair<Bench::Answer, QVariantList> groupedAnswer(sqlite3 *db, const BareList &list)
{
    Bench::Answer rows = Bench::bareAnswer(db, list.rows);
    qint64 days = 0, worked = 0, overtime = 0, absence = 0;
    for (QVariantList &row : rows) {
        const qsizetype n = row.size();
        days += row[3].toLongLong();
        worked += row[n - 3].toLongLong();
        overtime += row[n - 2].toLongLong();
        absence += row[n - 1].toLongLong();
        row.resize(n - GroupedExtra);
    }
    return {rows, {days, worked, overtime, absence}};
}

// The hours by date and employee, as the days.
const BareList bareHours{
    "SELECT d.WD_DATE, d.WD_NUM, w.W_NAME, d.WD_BGTMH, d.WD_UPTMH, d.WD_DWMHR, d.WD_OVTMHR, "
    "d.WD_ABSHR, d.WD_SerNo, d.WD_Badlat FROM WDAWAM d JOIN WORKER w ON w.W_NUM = d.WD_NUM "
    "ORDER BY d.WD_DATE, d.WD_NUM",
    dayTotals(), BareList::Count::TotalsCount, {}};

QByteArray part(const char *column, int from)
{
    return "CAST(substr(" + QByteArray(column) + ", " + QByteArray::number(from)
        + ", 2) AS INTEGER)";
}

QByteArray lateMinutes()
{
    return "((" + part("d.WD_BGTMH", 1) + " - " + part("w.w_bg_hr", 1) + ") * 60 + ("
        + part("d.WD_BGTMH", 4) + " - " + part("w.w_bg_hr", 4) + "))";
}

QByteArray earlyMinutes()
{
    return "((" + part("w.w_up_hr", 1) + " - " + part("d.WD_UPTMH", 1) + ") * 60 + ("
        + part("w.w_up_hr", 4) + " - " + part("d.WD_UPTMH", 4) + "))";
}

// The late starts beyond five minutes of grace (the minutes by hour and minute, as the list
// works them out), the count from the totals line (same rows).
QByteArray lateWhere()
{
    return " FROM WDAWAM d JOIN WORKER w ON w.W_NUM = d.WD_NUM WHERE d.WD_BGTMH > w.w_bg_hr "
           "AND " + lateMinutes() + " > 5";
}

const BareList bareLate{
    "SELECT w.W_NUM, w.W_NAME, w.w_bg_hr, w.w_up_hr, w.W_HRDAY, d.WD_DATE, d.WD_BGTMH, "
    "d.WD_UPTMH, d.WD_HrMinPerDay, d.WD_DWMHR, d.WD_ABSHR, d.WD_SerNo, " + lateMinutes() + ", "
        + earlyMinutes() + lateWhere() + " ORDER BY d.WD_DATE, w.W_NUM",
    "SELECT count(*), sum(" + seconds("d.WD_ABSHR") + "), sum(" + lateMinutes() + "), sum("
        + earlyMinutes() + ")" + lateWhere(),
    BareList::Count::TotalsCount, {}};

// The same answer through SQLite alone: the count, the first screen, the totals.
void bareList(sqlite3 *db, const BareList &list)
{
    switch (list.count) {
    case BareList::Count::Statement:
        bareStep(db, list.countSql, {}, -1);
        bareStep(db, screen(list), {}, -1);
        break;
    case BareList::Count::TotalsCount:
        bareStep(db, screen(list), {}, -1);
        break;
    case BareList::Count::ListRows:
        bareStep(db, list.rows, {}, -1);
        break;
    case BareList::Count::Grouped: {
        sqlite3_stmt *statement = Bench::prepareBare(db, list.rows, {});
        qint64 sums[4] = {};
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            Bench::readRow(statement, columns - GroupedExtra);
            sums[0] += sqlite3_column_int64(statement, 3);
            for (int i = 1; i <= 3; ++i)
                sums[i] += sqlite3_column_int64(statement, columns - 4 + i);
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(sums);
        return;
    }
    }
    bareStep(db, list.totals, {}, -1);
}

// The count of a bare list.
QVariantList bareCount(sqlite3 *db, const BareList &list)
{
    switch (list.count) {
    case BareList::Count::Statement:
        return Bench::bareAnswer(db, list.countSql).front();
    case BareList::Count::TotalsCount:
        return {Bench::bareAnswer(db, list.totals).front().front()};
    case BareList::Count::ListRows:
    case BareList::Count::Grouped:
        break;
    }
    return {qlonglong(Bench::bareAnswer(db, list.rows).size())};
}

// Every row of the list as the window holds it (each column its statement reads), then its
// count and totals line, beside the bare list: every row, its count and its totals line.
void checkList(benchmark::State &state, const PersonnelReports::Query &list,
               const PersonnelReports::Query &totals, const BareList &bareList)
{
    Company &c = company();
    Platform::Dataset rows(&c.dm1f->ADOAccnt);
    Platform::Dataset sums(&c.dm1f->ADOAccnt);
    openList(rows, sums, list, totals);
    Bench::Answer program{{rows.recordCount()}};
    program.push_back(Bench::datasetAnswer(sums, statementFields(sums)).front());
    sqlite3 *db = bareHandle();
    if (bareList.count == BareList::Count::Grouped) {
        // A few lines, compared whole, then the count and the totals added up from them.
        const auto [lines, sumsLine] = groupedAnswer(db, bareList);
        Bench::Answer listed = Bench::datasetAnswer(rows, statementFields(rows));
        listed.insert(listed.end(), program.begin(), program.end());
        Bench::Answer bare = lines;
        bare.push_back({qlonglong(lines.size())});
        bare.push_back(sumsLine);
        Bench::checkAnswer(state, listed, bare);
    } else {
        Bench::Answer bare{bareCount(db, bareList)};
        bare.push_back(Bench::bareAnswer(db, bareList.totals).front());
        Bench::checkRows(state, rows, statementFields(rows), db, bareList.rows, program, bare);
    }
    sqlite3_close(db);
}

ReportFilter month()
{
    ReportFilter filter;
    filter.period = ReportFilter::Period{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    return filter;
}

// A list of the window, its totals line and the same answer through SQLite alone.
struct ListPair
{
    std::function<std::pair<PersonnelReports::Query, PersonnelReports::Query>()> program;
    const BareList &bare;
};

const ListPair tag1{[] {
                        return std::pair{PersonnelReports::attendanceDays({}, true),
                                         PersonnelReports::attendanceTotals({}, true)};
                    },
                    bareDays};
const ListPair tag2{[] {
                        return std::pair{PersonnelReports::attendanceByEmployee({}),
                                         PersonnelReports::attendanceTotals({}, false)};
                    },
                    bareByEmployee};
const ListPair tag3{[] {
                        return std::pair{PersonnelReports::attendanceByPlace({}),
                                         PersonnelReports::attendanceTotals({}, false)};
                    },
                    bareByPlace};
const ListPair tag8{[] {
                        return std::pair{PersonnelReports::attendanceHours({}),
                                         PersonnelReports::attendanceTotals({}, true)};
                    },
                    bareHours};
const ListPair tag25{[] {
                         PersonnelReports::LateOptions late;
                         late.graceMinutes = 5;
                         return std::pair{PersonnelReports::lateDays({}, late),
                                          PersonnelReports::lateTotals({}, late)};
                     },
                     bareLate};

void BM_Window(benchmark::State &state, const ListPair &pair, const char *name)
{
    company();
    const auto [list, totals] = pair.program();
    Bench::Counted counted(state, std::string("BM_Window/") + name);
    for (auto _ : state)
        windowList(list, totals);
    counted.done();
    checkList(state, list, totals, pair.bare);
}

void BM_Bare(benchmark::State &state, const ListPair &pair, const char *name)
{
    company();
    sqlite3 *db = bareHandle();
    Bench::Counted counted(state, std::string("BM_Bare/") + name);
    for (auto _ : state)
        bareList(db, pair.bare);
    counted.done();
    sqlite3_close(db);
}

void BM_Tag26Month(benchmark::State &state)
{
    Company &c = company();
    Bench::Counted counted(state, "BM_Tag26Month");
    for (auto _ : state) {
        PersonnelReports::buildMonthSheet(c.dm1f->ADOAccnt, month(), s("1"));
        Platform::Dataset sheet(&c.dm1f->ADOAccnt);
        sheet.setTableName(PersonnelReports::monthSheetTable(s("1")));
        sheet.open();
        benchmark::DoNotOptimize(sheet.recordCount());
    }
}

// The monthly sheet's source through SQLite alone: the month's days by employee, each day's
// mark worked out in the statement as the sheet marks it ("+" a start or end after 00:00, the
// first letter of the leave type's code, an empty text for a leave type without one) or empty
// (a weekly day off then marked "ع").
const char *const BareMonthDaysSql =
    "SELECT WDAWAM.WD_NUM, WORKER.W_NAME, CAST(substr(WDAWAM.WD_DATE, 9, 2) AS INTEGER), CASE "
    "WHEN WDAWAM.WD_BGTMH > '00:00:00' OR WDAWAM.WD_UPTMH > '00:00:00' THEN '+' "
    "WHEN WDAWAM.WD_HolNum > 0 THEN ifnull(substr(whol_type.wht_Code, 1, 1), '') END "
    "FROM WDAWAM LEFT JOIN WORKER ON WORKER.W_NUM = WDAWAM.WD_NUM "
    "LEFT JOIN whol_type ON whol_type.wht_num = WDAWAM.WD_HolNum "
    "WHERE WDAWAM.WD_DATE >= :Dt1 AND WDAWAM.WD_DATE < :DtAfter "
    "ORDER BY WDAWAM.WD_NUM, WDAWAM.WD_DATE";

// The sheet built through SQLite alone: the weekly days off read, the month's days read with
// their marks, and a line per employee inserted with "F" on each weekly day off of the month
// without a row.
class BareSheet
{
public:
    BareSheet(sqlite3 *db, const ReportFilter &filter)
        : m_db(db)
        , m_first(filter.period->first)
        , m_params{{s("Dt1"), filter.period->first},
                   {s("DtAfter"), filter.period->last.addDays(1)}}
    {
        QString columns = s("SerNo INTEGER PRIMARY KEY AUTOINCREMENT, WNum INTEGER, WName TEXT");
        QByteArray names = "WNum, WName";
        QByteArray places = "?, ?";
        for (int day = 1; day <= 31; ++day) {
            columns += QStringLiteral(", D%1 TEXT").arg(day, 2, 10, QLatin1Char('0'));
            names += ", D" + QByteArray::number(day).rightJustified(2, '0');
            places += ", ?";
        }
        m_create = (s("CREATE TABLE bare_sheet (") + columns + s(")")).toUtf8();
        m_insert = "INSERT INTO bare_sheet (" + names + ") VALUES (" + places + ")";
    }

    void build()
    {
        sqlite3_exec(m_db, "BEGIN; DROP TABLE IF EXISTS bare_sheet;", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, m_create.constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt *settings = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT WeekEnd1, WeekEnd2 FROM ratbconst", -1, &settings,
                           nullptr);
        int weekEnds[2] = {-1, -1};
        if (sqlite3_step(settings) == SQLITE_ROW)
            for (int column : {0, 1})
                if (sqlite3_column_type(settings, column) != SQLITE_NULL)
                    weekEnds[column] = sqlite3_column_int(settings, column);
        sqlite3_finalize(settings);
        bool off[31] = {};
        for (int day = 1; day <= m_first.daysInMonth(); ++day) {
            const int weekday =
                PersonnelReports::weekdayNumber(QDate(m_first.year(), m_first.month(), day));
            off[day - 1] = weekday == weekEnds[0] || weekday == weekEnds[1];
        }
        sqlite3_stmt *days = Bench::prepareBare(m_db, BareMonthDaysSql, m_params);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(m_db, m_insert.constData(), -1, &insert, nullptr);
        std::string marks[31];
        bool any = false;
        sqlite3_int64 number = 0;
        auto writeLine = [&] {
            if (!any)
                return;
            for (int day = 0; day < 31; ++day) {
                if (!marks[day].empty())
                    sqlite3_bind_text(insert, day + 3, marks[day].c_str(), -1, SQLITE_TRANSIENT);
                else if (off[day])
                    sqlite3_bind_text(insert, day + 3, "F", -1, SQLITE_STATIC);
                else
                    sqlite3_bind_null(insert, day + 3);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        };
        while (sqlite3_step(days) == SQLITE_ROW) {
            if (!any || sqlite3_column_int64(days, 0) != number) {
                writeLine();
                any = true;
                number = sqlite3_column_int64(days, 0);
                sqlite3_bind_int64(insert, 1, number);
                sqlite3_bind_text(insert, 2,
                                  reinterpret_cast<const char *>(sqlite3_column_text(days, 1)),
                                  -1, SQLITE_TRANSIENT);
                for (std::string &mark : marks)
                    mark.clear();
            }
            const int day = sqlite3_column_int(days, 2);
            if (day < 1 || day > 31)
                continue;
            if (sqlite3_column_type(days, 3) != SQLITE_NULL)
                marks[day - 1] = reinterpret_cast<const char *>(sqlite3_column_text(days, 3));
            else
                marks[day - 1] = off[day - 1] ? "ع" : "";
        }
        writeLine();
        sqlite3_finalize(days);
        sqlite3_finalize(insert);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        bareStep(m_db, "SELECT * FROM bare_sheet", {}, -1);
    }

private:
    sqlite3 *m_db;
    QDate m_first;
    Platform::Params m_params;
    QByteArray m_create;
    QByteArray m_insert;
};

void BM_BareTag26Month(benchmark::State &state)
{
    Company &c = company();
    sqlite3 *db = bareHandle();
    BareSheet sheet(db, month());
    Bench::Counted counted(state, "BM_BareTag26Month");
    for (auto _ : state)
        sheet.build();
    counted.done();
    // Every line of the sheet beside the program's, each mark.
    PersonnelReports::buildMonthSheet(c.dm1f->ADOAccnt, month(), s("1"));
    Bench::checkAnswer(state,
                       Bench::tableAnswer(db, PersonnelReports::monthSheetTable(s("1")),
                                          s("WNum"), {s("SerNo")}),
                       Bench::tableAnswer(db, s("bare_sheet"), s("WNum"), {s("SerNo")}));
    sqlite3_close(db);
}

ReportFilter absenceFilter()
{
    ReportFilter filter;
    filter.period = ReportFilter::Period{QDate(2025, 3, 1), QDate(2025, 3, 31)};
    filter.job = 1;
    return filter;
}

// Absence recording's days and leaves removed again; with `balances` also the leave balances
// of the employees on the absence page, which the recording then writes afresh.
void removeAbsences(bool balances = false)
{
    Company &c = company();
    c.dm1f->ADOAccnt.execute(s("DELETE FROM WDAWAM WHERE WD_DATE >= '2025-03-01'"));
    c.dm1f->ADOAccnt.execute(s("DELETE FROM WHOLDAY WHERE WH_BGDT >= '2025-03-01'"));
    if (balances)
        c.dm1f->ADOAccnt.execute(s("DELETE FROM worker_holday WHERE wt_wnum <= :n"),
                                 {{s("n"), AbsenceEmployees}});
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
    Bench::Counted counted(state, "BM_AbsenceMonth");
    for (auto _ : state) {
        recorded = Personnel::ReportActions(*c.workers).recordAbsences(absenceFilter());
        state.PauseTiming();
        counted.pause();
        removeAbsences();
        counted.resume();
        state.ResumeTiming();
    }
    counted.done();
    state.counters["days"] = recorded;
}

// Rows of a table as absence recording writes them, every column but the key as SQLite
// stores it, with the statement that inserts them again.
struct StoredRows
{
    QByteArray columns;                      // the columns, comma separated
    QByteArray insert;                       // INSERT INTO table (columns) VALUES (?, ...)
    std::vector<std::vector<QVariant>> rows;
};

StoredRows storedRows(sqlite3 *db, const QByteArray &table, const QByteArray &where)
{
    StoredRows stored;
    sqlite3_stmt *read = nullptr;
    const QByteArray sql = "SELECT * FROM " + table + " WHERE " + where + " ORDER BY rowid";
    sqlite3_prepare_v2(db, sql.constData(), -1, &read, nullptr);
    QByteArray places;
    for (int column = 1; column < sqlite3_column_count(read); ++column) {
        stored.columns += (column > 1 ? ", " : "") + QByteArray(sqlite3_column_name(read, column));
        places += column > 1 ? ", ?" : "?";
    }
    stored.insert = "INSERT INTO " + table + " (" + stored.columns + ") VALUES (" + places + ")";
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
    return stored;
}

// What absence recording leaves behind: the days and leaves it wrote (every column but the
// key) and the leave balances of the employees on the page.
Bench::Answer absenceAnswer(sqlite3 *db, const StoredRows &days, const StoredRows &leaves)
{
    Bench::Answer answer = Bench::bareAnswer(
        db, "SELECT " + days.columns + " FROM WDAWAM WHERE WD_DATE >= '2025-03-01' "
            "ORDER BY WD_NUM, WD_DATE");
    for (QVariantList &row : Bench::bareAnswer(
             db, "SELECT " + leaves.columns + " FROM WHOLDAY WHERE WH_BGDT >= '2025-03-01' "
                 "ORDER BY WH_NUM, WH_BGDT"))
        answer.push_back(std::move(row));
    for (QVariantList &row : Bench::bareAnswer(
             db, "SELECT wt_wnum, wt_num, wt_count, wt_rem FROM worker_holday "
                 "ORDER BY wt_wnum, wt_num"))
        answer.push_back(std::move(row));
    return answer;
}

// The rows absence recording writes, recorded once outside the timing (the balances of the
// page's employees written afresh), and its answer; then removed again.
struct RecordedAbsences
{
    StoredRows days;
    StoredRows leaves;
    QByteArray employees;   // the employees given days, comma separated
    Bench::Answer answer;
};

RecordedAbsences recordedAbsences(sqlite3 *db)
{
    Company &c = company();
    absencePage();
    removeAbsences(true);
    Personnel::ReportActions(*c.workers).recordAbsences(absenceFilter());
    RecordedAbsences recorded;
    recorded.days = storedRows(db, "WDAWAM", "WD_DATE >= '2025-03-01'");
    recorded.leaves = storedRows(db, "WHOLDAY", "WH_BGDT >= '2025-03-01'");
    for (const QVariantList &row :
         Bench::bareAnswer(db, "SELECT DISTINCT WD_NUM FROM WDAWAM WHERE WD_DATE >= '2025-03-01' "
                               "ORDER BY WD_NUM"))
        recorded.employees += (recorded.employees.isEmpty() ? "" : ",")
            + QByteArray::number(row.front().toLongLong());
    recorded.answer = absenceAnswer(db, recorded.days, recorded.leaves);
    removeAbsences(true);
    return recorded;
}

void bindRow(sqlite3_stmt *statement, const std::vector<QVariant> &row)
{
    for (int i = 0; i < int(row.size()); ++i) {
        const QVariant &value = row[size_t(i)];
        if (value.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        else if (value.typeId() == QMetaType::Double)
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        else if (value.typeId() == QMetaType::QByteArray)
            sqlite3_bind_text(statement, i + 1, value.toByteArray().constData(), -1,
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, i + 1);
    }
}

// The same rows inserted through SQLite alone (each day with every column absence recording
// stores, and its one-day leave), then each balance of the employees given days set to the sum
// of its leaves (0 without), a balance row added where there is none, in one transaction.
void BM_BareAbsenceMonth(benchmark::State &state)
{
    company();
    sqlite3 *db = bareHandle();
    const RecordedAbsences recorded = recordedAbsences(db);
    const QByteArray used = "UPDATE worker_holday SET wt_rem = (SELECT round(total(WH_DAYS)) "
        "FROM WHOLDAY WHERE WH_NUM = wt_wnum AND WH_TYPE = wt_num) WHERE wt_wnum IN ("
        + recorded.employees + ")";
    const QByteArray added = "INSERT INTO worker_holday (wt_num, wt_wnum, wt_count, wt_rem) "
        "SELECT WH_TYPE, WH_NUM, 0, round(total(WH_DAYS)) FROM WHOLDAY WHERE WH_NUM IN ("
        + recorded.employees + ") AND WH_NUM IN (SELECT W_NUM FROM WORKER) "
        "AND NOT EXISTS (SELECT 1 FROM worker_holday WHERE wt_wnum = WH_NUM "
        "AND wt_num = WH_TYPE) GROUP BY WH_NUM, WH_TYPE";
    int written = 0;
    auto record = [&] {
        written = 0;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *day = nullptr;
        sqlite3_stmt *leave = nullptr;
        sqlite3_prepare_v2(db, recorded.days.insert.constData(), -1, &day, nullptr);
        sqlite3_prepare_v2(db, recorded.leaves.insert.constData(), -1, &leave, nullptr);
        for (const std::vector<QVariant> &row : recorded.days.rows) {
            bindRow(day, row);
            sqlite3_step(day);
            sqlite3_reset(day);
            ++written;
        }
        for (const std::vector<QVariant> &row : recorded.leaves.rows) {
            bindRow(leave, row);
            sqlite3_step(leave);
            sqlite3_reset(leave);
        }
        sqlite3_finalize(day);
        sqlite3_finalize(leave);
        for (const QByteArray &balances : {used, added})
            sqlite3_exec(db, balances.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };
    Bench::Counted counted(state, "BM_BareAbsenceMonth");
    for (auto _ : state) {
        record();
        state.PauseTiming();
        counted.pause();
        removeAbsences();
        counted.resume();
        state.ResumeTiming();
    }
    counted.done();
    state.counters["days"] = written;
    // The days, leaves and balances beside the program's, from the same start.
    removeAbsences(true);
    record();
    Bench::checkAnswer(state, recorded.answer,
                       absenceAnswer(db, recorded.days, recorded.leaves));
    removeAbsences();
    sqlite3_close(db);
}

} // namespace

BENCHMARK_CAPTURE(BM_Window, Tag1Detail, tag1, "Tag1Detail")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag1Detail, tag1, "Tag1Detail")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, Tag2ByEmployee, tag2, "Tag2ByEmployee")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag2ByEmployee, tag2, "Tag2ByEmployee")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, Tag3ByPlace, tag3, "Tag3ByPlace")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag3ByPlace, tag3, "Tag3ByPlace")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, Tag8Hours, tag8, "Tag8Hours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag8Hours, tag8, "Tag8Hours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, Tag25Late, tag25, "Tag25Late")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Bare, Tag25Late, tag25, "Tag25Late")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tag26Month)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTag26Month)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbsenceMonth)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareAbsenceMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return Bench::runBenchmarks(argc, argv);
}
