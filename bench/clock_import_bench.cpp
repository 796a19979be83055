// Measures the time-clock import on a generated company of 500 daily-paid employees: a text
// export of 100,000 punches (500 employees x 100 days x in and out, in the clock's order: by
// moment, employees mixed) loaded and imported into 50,000 attendance days, beside the same job
// done with SQLite and the C library alone, in the same run:
//   ClockImport  the text file read into the user's scratch table and imported (every day
//                through the attendance-day rule), as the window's two buttons do
//   BareImport   the text file read a line at a time (fgets), its fields split at the commas
//                and their digits read and written by hand, each line inserted into a scratch table of the
//                same columns with one prepared statement, the punch-in and punch-out of each
//                employee and day kept in an array, then the 50,000 finished days inserted with
//                one prepared statement (times, hours and amounts worked out from the punches as
//                the attendance rule works them out for this file), all in one transaction
// The days are deleted, untimed, before each iteration, on the connection that writes them next.
// The days each side stored (every column but the key) and the punches each side loaded (every
// column) are compared exactly, as stored.
// Run: build/bench/clock_import_bench (DAFATIR_BENCH_EMPLOYEES changes the 500,
// DAFATIR_BENCH_DAYS the 100).

#include "personnel/clockimport.h"
#include "personnel/tdm_workers.h"
#include "personnel/textpunchreader.h"

#include "bench/support/answer.h"
#include "bench/support/bareconnection.h"
#include "bench/support/benchsettings.h"
#include "bench/support/employees.h"
#include "bench/support/generatedcompany.h"
#include "core/tdm1f.h"
#include "platform/connection.h"
#include "platform/rounding.h"

#include <QDate>
#include <QFile>
#include <QTextStream>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int employees()
{
    return Bench::employees(500);
}

int days()
{
    return Bench::setting("DAFATIR_BENCH_DAYS", 100);
}

const QDate FirstDay(2024, 1, 1);

// The punch-in and punch-out of an employee on a day, minutes after midnight.
int punchIn(int number, int day)
{
    return 7 * 60 + 40 + (number + day) % 35;
}

int punchOut(int number, int day)
{
    return 15 * 60 + 50 + (number * 7 + day) % 70;
}

QString clockTime(int minutes)
{
    return QString::number(minutes / 60) + QLatin1Char(':')
        + QString::number(minutes % 60).rightJustified(2, QLatin1Char('0'));
}

struct Company : Bench::GeneratedCompany
{
    QString punches;

    Company()
    {
        generate();
        writePunches();
        openWithPersonnel();
    }

    void generate()
    {
        Platform::Connection db(s("generate"));
        db.open(path);
        Platform::TransactionGuard transaction(db);
        Bench::Employees employee(db, s(", W_RATBTP, w_curcode, w_salary, W_RATBDY, W_HRDAY, "
                                        "W_HRDAY2, w_bg_hr, w_up_hr, W_OvTimeCalc"),
                                  s(", 2, 1, 0, 80, '08:00:00', 8, '08:00:00', '16:00:00', 1.5"));
        for (int number = 1; number <= employees(); ++number)
            employee.add(number);
        transaction.commit();
    }

    // The clock's text export, in the order a clock writes: by moment.
    void writePunches()
    {
        punches = folder.filePath(s("clock.txt"));
        QFile file(punches);
        file.open(QIODevice::WriteOnly);
        QTextStream out(&file);
        out << "No,Machine,EnNo,Name,Date,Time,Mode,Fn,Verify\n";
        int line = 0;
        for (int day = 0; day < days(); ++day) {
            const QDate date = FirstDay.addDays(day);
            const QString dateText = QString::number(date.month()) + QLatin1Char('/')
                + QString::number(date.day()) + QLatin1Char('/') + QString::number(date.year());
            for (const bool in : {true, false})
                for (int number = 1; number <= employees(); ++number)
                    out << ++line << ",1," << number << ",E" << number << ',' << dateText << ','
                        << clockTime(in ? punchIn(number, day) : punchOut(number, day)) << ",1,"
                        << (in ? 0 : 1) << ",1\n";
        }
    }

    void clearDays()
    {
        dm1f->ADOAccnt.execute(s("DELETE FROM WDAWAM"));
    }
};

Company &company()
{
    static Company generated;
    return generated;
}

// The stored days, every column but the key, by employee and date.
Bench::Answer storedDays()
{
    sqlite3 *db = Bench::openBare(company().path);
    const Bench::Answer days =
        Bench::tableAnswer(db, s("WDAWAM"), s("WD_NUM, WD_DATE"), {s("WD_SerNo")});
    sqlite3_close(db);
    return days;
}

// What the last import of the program stored.
Bench::Answer programDays;

// The punches loaded and imported as the window's two buttons do.
Personnel::ClockImport::Summary importPunches()
{
    Company &c = company();
    Personnel::ClockImport clock(*c.workers);
    Personnel::TextPunchReader reader(c.punches);
    if (clock.load(reader))
        qFatal("the punches could not be loaded");
    return clock.import(Personnel::PunchSource::Kind::Text);
}

void BM_ClockImport(benchmark::State &state)
{
    Company &c = company();
    Personnel::ClockImport::Summary summary;
    Bench::Counted counted(state, "BM_ClockImport");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        c.clearDays();
        state.ResumeTiming();
        counted.resume();
        summary = importPunches();
    }
    counted.done();
    if (summary.daysWritten != employees() * days())
        state.SkipWithError("not every day was written");
    programDays = storedDays();
    state.counters["punches"] = summary.punches;
    state.counters["days"] = summary.daysWritten;
}

// The loaded punches of a connection's scratch table (every column, by line).
Bench::Answer loadedPunches(sqlite3 *db, const QString &table)
{
    return Bench::bareAnswer(db, "SELECT Line, Employee, DateText, TimeText, Code, PunchAt, Flag "
                                 "FROM temp.\"" + table.toUtf8() + "\" ORDER BY Line");
}

// What the last import of the program loaded.
Bench::Answer programPunches;

// A whole number written in ASCII digits from `text` to the next `stop` (or the end); -1 when
// it has none.
int number(const char *&text, char stop)
{
    int value = -1;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = (value < 0 ? 0 : value * 10) + (*text - '0');
    if (*text == stop)
        ++text;
    return value;
}

void BM_BareImport(benchmark::State &state)
{
    Company &c = company();
    if (programDays.empty()) {
        c.clearDays();
        importPunches();
        programDays = storedDays();
    }
    programPunches = loadedPunches(c.dm1f->ADOAccnt.handle(),
                                   Personnel::ClockImport::tableName(c.dm1f->CurUserCode));
    sqlite3 *db = Bench::openBare(c.path);
    sqlite3_exec(db,
                 "CREATE TEMP TABLE bare_punches (Line INTEGER, Employee TEXT, DateText TEXT, "
                 "TimeText TEXT, Code TEXT, PunchAt DATETIME, Flag INTEGER NOT NULL DEFAULT 0)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *load = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO bare_punches (Line, Employee, DateText, TimeText, Code, "
                       "PunchAt, Flag) VALUES (?, ?, ?, ?, ?, ?, 0)",
                       -1, &load, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO WDAWAM (WD_NUM, WD_DATE, WD_BGTMH, WD_UPTMH, WD_RESTHR, "
                       "WD_DWMHR, WD_HrMinPerDay, WD_OVTMHR, WD_ABSHR, WD_OTCAL, WD_ABSCAL, "
                       "WD_RATBDY, WD_RATBDY2, WD_BASAM, WD_BASAM2, WD_OTAM, WD_OTAM2, WD_ABSAM, "
                       "WD_ABSAM2, WD_Badlat, WD_Badlat2, WD_TOTAM, WD_TOTAM2, WD_USER, "
                       "WD_AllDayOvTm, WD_WRKPL) VALUES (?1, ?2, ?3, ?4, '00:00:00', ?5, '08:00:00', ?6, "
                       "?7, 1.5, 1, 80, 80, 80, 80, ?8, ?11, ?9, ?12, 0, 0, ?10, ?13, 1, 0, 0)",
                       -1, &statement, nullptr);
    // Two digits of `value` written at `at`.
    auto digits = [](char *at, int value) {
        at[0] = char('0' + value / 10 % 10);
        at[1] = char('0' + value % 10);
    };
    // A time of day in its stored form, written by hand.
    struct Text
    {
        char text[12];
    };
    auto time = [&digits](int minutes) {
        Text time{{'0', '0', ':', '0', '0', ':', '0', '0'}};
        digits(time.text, minutes / 60 % 100);
        digits(time.text + 3, minutes % 60);
        return time;
    };
    const QByteArray file = QFile::encodeName(c.punches);
    const qint64 firstDay = FirstDay.toJulianDay();
    // The company's size, read once (each read looks the environment up).
    const int employeeCount = employees();
    const int dayCount = days();
    // Each employee's punch-in and punch-out of each day, in minutes (-1: none).
    std::vector<int> in(size_t(employeeCount * dayCount));
    std::vector<int> out(in.size());
    std::vector<QByteArray> dates(static_cast<size_t>(dayCount));
    int written = 0;
    Bench::Counted counted(state, "BM_BareImport");
    for (auto _ : state) {
        counted.pause();
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM WDAWAM", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        counted.resume();
        // The file read a line at a time, its fields split at the commas, each line loaded
        // with its moment, the punches kept by employee and day.
        std::fill(in.begin(), in.end(), -1);
        std::fill(out.begin(), out.end(), -1);
        sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM bare_punches;", nullptr, nullptr, nullptr);
        FILE *punches = std::fopen(file.constData(), "rb");
        char line[4096];
        int lineNumber = 0;
        std::fgets(line, sizeof line, punches);   // the header
        while (std::fgets(line, sizeof line, punches)) {
            ++lineNumber;
            const char *field[10] = {line};
            int fields = 1;
            for (char *at = line; *at && fields < 10; ++at) {
                if (*at == ',' || *at == '\r' || *at == '\n') {
                    const bool end = *at != ',';
                    *at = '\0';
                    if (end)
                        break;
                    field[fields++] = at + 1;
                }
            }
            const char *text = field[2];
            const int employee = number(text, '\0');
            text = field[4];
            const int month = number(text, '/');
            const int day = number(text, '/');
            const int year = number(text, '\0');
            text = field[5];
            const int hour = number(text, ':');
            const int minute = number(text, '\0');
            const int code = field[7][0] - '0';
            char moment[20] = "0000-00-00 00:00:00";
            digits(moment, year / 100);
            digits(moment + 2, year % 100);
            digits(moment + 5, month);
            digits(moment + 8, day);
            digits(moment + 11, hour);
            digits(moment + 14, minute);
            // Numbered as the program numbers lines: the header is line 1.
            sqlite3_bind_int(load, 1, lineNumber + 1);
            sqlite3_bind_text(load, 2, field[2], -1, SQLITE_STATIC);
            sqlite3_bind_text(load, 3, field[4], -1, SQLITE_STATIC);
            sqlite3_bind_text(load, 4, field[5], -1, SQLITE_STATIC);
            sqlite3_bind_text(load, 5, field[7], -1, SQLITE_STATIC);
            sqlite3_bind_text(load, 6, moment, 19, SQLITE_STATIC);
            sqlite3_step(load);
            sqlite3_reset(load);
            const qint64 dayIndex = QDate(year, month, day).toJulianDay() - firstDay;
            if (dates[size_t(dayIndex)].isEmpty())
                dates[size_t(dayIndex)] = QByteArray(moment, 10);
            const size_t slot = size_t((employee - 1) * dayCount + dayIndex);
            (code == 0 ? in : out)[slot] = hour * 60 + minute;
        }
        std::fclose(punches);
        written = 0;
        for (int number = 1; number <= employeeCount; ++number)
            for (int day = 0; day < dayCount; ++day) {
                const size_t slot = size_t((number - 1) * dayCount + day);
                const int start = in[slot];
                const int end = out[slot];
                if (start < 0 || end < 0)
                    continue;
                // A worked time a minute short of the hour or the half hour counts it whole.
                const int worked = end - start + ((end - start) % 30 == 29 ? 1 : 0);
                const int overtime = std::max(0, worked - 480);
                const int absence = std::max(0, 480 - worked);
                const double overtimeAmount = overtime / 60.0 * 10 * 1.5;
                const double absenceAmount = absence / 60.0 * 10;
                const Text texts[] = {time(start), time(end), time(worked), time(overtime),
                                      time(absence)};
                sqlite3_bind_int(statement, 1, number);
                sqlite3_bind_text(statement, 2, dates[size_t(day)].constData(), 10,
                                  SQLITE_STATIC);
                for (int i = 0; i < 5; ++i)
                    sqlite3_bind_text(statement, i + 3, texts[i].text, 8, SQLITE_TRANSIENT);
                // The amounts in the second currency (at 1) and the day's totals on the cent,
                // as the books round them (Platform::roundTo).
                const double overtime2 = Platform::roundTo(overtimeAmount, 2);
                const double absence2 = Platform::roundTo(absenceAmount, 2);
                sqlite3_bind_double(statement, 8, overtimeAmount);
                sqlite3_bind_double(statement, 9, absenceAmount);
                sqlite3_bind_double(statement, 10,
                                    Platform::roundTo(80 + overtimeAmount - absenceAmount, 2));
                sqlite3_bind_double(statement, 11, overtime2);
                sqlite3_bind_double(statement, 12, absence2);
                sqlite3_bind_double(statement, 13, Platform::roundTo(80 + overtime2 - absence2, 2));
                sqlite3_step(statement);
                sqlite3_reset(statement);
                ++written;
            }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    counted.done();
    sqlite3_finalize(load);
    sqlite3_finalize(statement);
    state.counters["days"] = written;
    // The days and the loaded punches of each side.
    Bench::Answer program = programDays;
    program.insert(program.end(), programPunches.begin(), programPunches.end());
    Bench::Answer bare = storedDays();
    const Bench::Answer barePunches = loadedPunches(db, s("bare_punches"));
    bare.insert(bare.end(), barePunches.begin(), barePunches.end());
    sqlite3_close(db);
    Bench::checkAnswer(state, program, bare, Bench::Exact);
}

} // namespace

// One import an iteration (each starts from no days); repetitions as the runner asks
// (--benchmark_repetitions).
BENCHMARK(BM_ClockImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareImport)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return Bench::runBenchmarks(argc, argv);
}
