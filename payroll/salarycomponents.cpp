/*
 * Computes the parts of one salary row: basic amount, attendance, allowances, health insurance,
 * account, loan, hire date, penalty and reward. A component wraps the data module and the row in a
 * Row, looks up the period's figures and sets its columns. The figures come from the PeriodSources
 * registered in activeSources when it matches the period, otherwise from a statement for the one
 * employee. Order matters, because components read columns that others wrote: WR_DAYS and
 * WR_HPDAYS must stand before the basic amount, WR_DAYS before the allowances, and overtime,
 * absence and leave days before the hire date adds to them. The overloads at the end apply the
 * same rules to the data module's own row.
 */
#include "salarycomponents.h"

#include "salaryvalues.h"

#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/rounding.h"
#include "platform/typednumber.h"

#include <QHash>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace Payroll {

namespace {

// Decodes as UTF-8, which the Arabic text compared in applyPenalty depends on.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

double round2(double amount)
{
    return Platform::roundTo(amount, 2);
}

// A short-lived view that holds references, so the data module and the values must outlive it. Its
// const setters still change the row, since constness does not reach through a reference.
struct Row
{
    TDM_WORKERS &workers;
    SalaryRowValues &values;

    double value(const char *name) const { return values.asFloat(name); }
    int whole(const char *name) const { return values.asInt(name); }
    // The argument's type picks the overload: a double goes through setAmount, an int or qint64
    // through setValue. An amount held in an integer variable would therefore take the wrong path;
    // keep amounts double.
    void set(const char *name, double amount) const { values.setAmount(name, amount); }
    void set(const char *name, int whole) const { values.setValue(name, whole); }
    void set(const char *name, qint64 whole) const { values.setValue(name, whole); }
    double worker(const char *name) const { return values.employeeFloat(name); }
    int workerWhole(const char *name) const { return values.employeeInt(name); }
    qint64 number() const { return values.asLongLong("WR_NUM"); }
    // The price stored in the row itself, so it has to be filled in before a component converts
    // with it.
    double rate() const { return value("wr_CurPrice"); }
    // Paid in the income-tax currency rather than in local currency.
    bool secondCurrency() const
    {
        // A null currency counts as local, just like 1.
        return !values.employeeNull("w_curcode") && values.employeeInt("w_curcode") != 1;
    }
    // A salary-currency amount into a local column and its twin: local as is for a local
    // employee (the twin follows), else the twin as is and the local amount × rate.
    void setSalaryAmount(const char *local, const char *twin, double amount) const
    {
        // The local column is set first because setting it fires its twin rule; the exact twin
        // then overwrites that result. Example: 10.01 at a rate of 0.33 gives 3.30 locally, and
        // dividing that back would show 10.00 instead of 10.01.
        if (secondCurrency()) {
            set(local, round2(amount * rate()));
            set(twin, amount);
        } else {
            set(local, amount);
        }
    }
    // Statements that filter by date also need `next`, the day after the period, which the callers
    // add themselves.
    Platform::Params period() const
    {
        return {{s("n"), number()},
                {s("from"), workers.RatbFromDate},
                {s("to"), workers.RatbToDate}};
    }
    Platform::Connection &db() const { return workers.connection(); }
};

// The employee's attendance figures of the period, as the statements below give them.
struct Attendance
{
    AttendanceSums sums;
    // Days with WD_AllDayOvTm = 1; CalcHPDays stores the count as WR_HWDAYS.
    int allDayOvertime = 0;
    QVariant total;    // Sum(WD_TOTAM): null without days
    QVariant total2;
};

// The hours of the days' overtime or absence, stored as times of day ("hh:mm:ss"): the sum of
// their hours (a text counts as the number it starts with) and the sum of their minutes,
// whole numbers both; the hours are the first + the second / 60. Days of no time (most) are
// not taken apart.
#define DAWAM_HOURS(column) \
    "Total(CASE WHEN " column " <> '00:00:00' THEN " column " END), " \
    "Total(CASE WHEN " column " <> '00:00:00' THEN substr(" column ", 4, 2) END)"

// The figures of an employee's days, for a SELECT. Without `secondAmounts` the second-currency
// overtime and absence are 0 and not summed; without `totals` the days' totals are null and
// not summed.
QString attendanceFigures(bool secondAmounts = true, bool totals = true)
{
    // The column order is a contract with readAttendance, which reads by offset: 0 days, 1-2
    // overtime hours and minutes, 3-4 absence hours and minutes, 5-6 overtime amounts, 7-8 absence
    // amounts, 9-10 allowances, 11 whole-day overtime, 12-13 totals. Figures left out are replaced
    // by a constant so that the later offsets do not move.
    return s("Count(WD_NUM), " DAWAM_HOURS("WD_OVTMHR") ", " DAWAM_HOURS("WD_ABSHR") ", "
             "COALESCE(Sum(WD_OTAM), 0), ")
        + s(secondAmounts ? "COALESCE(Sum(WD_OTAM2), 0), " : "0, ")
        + s("COALESCE(Sum(WD_absAM), 0), ")
        + s(secondAmounts ? "COALESCE(Sum(WD_absAM2), 0), " : "0, ")
        + s("COALESCE(Sum(WD_Badlat), 0), COALESCE(Sum(WD_Badlat2), 0), "
            "Count(CASE WHEN WD_AllDayOvTm = 1 THEN WD_NUM END), ")
        + s(totals ? "Sum(WD_TOTAM), Sum(WD_TOTAM2) " : "NULL, NULL ");
}

// Reads the figures of attendanceFigures from `column` on. They are counts and sums, numbers
// or null (0) but never texts: read as SQLite gives them.
Attendance readAttendance(const Platform::Statement &statement, int column)
{
    // This local hides the s() helper for the rest of the function.
    sqlite3_stmt *const s = statement.handle();
    // SQLite returns 0 for a null column read as a double, so sums over no rows need no test.
    auto number = [s, column](int n) { return sqlite3_column_double(s, column + n); };
    Attendance a;
    a.sums.days = sqlite3_column_int(s, column);
    // The lambda returns a double, so the division keeps the fraction. Days of 01:30:00 and
    // 02:45:00 give 3 hours and 75 minutes: 3 + 75 / 60 = 4.25.
    a.sums.overtimeHours = number(1) + number(2) / 60;
    a.sums.absenceHours = number(3) + number(4) / 60;
    a.sums.overtime = number(5);
    a.sums.overtime2 = number(6);
    a.sums.absence = number(7);
    a.sums.absence2 = number(8);
    a.sums.allowances = number(9);
    a.sums.allowances2 = number(10);
    a.allDayOvertime = sqlite3_column_int(s, column + 11);
    // Kept as a QVariant, unlike the other figures, so that a null total stays null.
    a.total = statement.value(column + 12);
    a.total2 = statement.value(column + 13);
    return a;
}

// An employee's first penalty or reward of the period's month: its columns as read.
using FirstRow = QVariantList;

// One open loan from WQard, filled by position from QNum, KistAm and StillAm. The members share
// one type, so a changed order would still compile and swap the figures.
struct LoanRow
{
    QVariant number;
    QVariant instalment;
    QVariant owed;
};

// Balances of one Facmast account, filled by position from MS_CUR, MS_LBAL and MS_LBAL2; keep the
// member order in step with those SELECT lists.
struct AccountRow
{
    QVariant currency;
    QVariant local;
    QVariant foreign;
};

} // namespace

// What a PeriodSources has read, keyed by employee number. An employee without rows has no entry,
// and the readers turn that into the zero or empty result his own statement would give.
struct PeriodSources::Figures
{
    // Not owned; its address serves to tell whether the figures belong to the data module a
    // component was called with.
    TDM_WORKERS *workers = nullptr;
    QDate from;
    QDate to;
    int year = 0;
    int month = 0;
    double rate = 0;   // above 0: the attendance without the second-currency amounts
    QHash<qint64, Attendance> attendance;
    QHash<qint64, std::pair<int, int>> leaveDays;   // paid, unpaid
    QHash<qint64, double> advances;
    QHash<qint64, FirstRow> penalties;
    QHash<qint64, FirstRow> rewards;
    QHash<qint64, LoanRow> loans;
    // Keyed by double, so lookups convert the number with double(), which is exact for whole
    // numbers up to 2^53.
    QHash<double, AccountRow> accounts;   // the employees' own
    // The loan accounts (W_SOLAC) that are not an employee's, read the first time one is named
    // (the run writes none of the chart).
    mutable QHash<double, std::optional<AccountRow>> loanAccounts;
};

namespace {

// The innermost living PeriodSources, set by its constructor and put back by its destructor. It is
// a plain pointer without a lock, so the sources and the components that use them belong on one
// thread.
PeriodSources::Figures *activeSources = nullptr;

// The period's sources when they were read for this data module and its current period.
const PeriodSources::Figures *sourcesFor(const TDM_WORKERS &workers)
{
    // Only the innermost sources are tested; an outer one that would match is not searched for. A
    // null result is no error: the caller then reads with its own statement, so moving
    // RatbFromDate or RatbToDate during a run costs time but not correctness.
    const PeriodSources::Figures *f = activeSources;
    if (!f || f->workers != &workers || f->from != workers.RatbFromDate
        || f->to != workers.RatbToDate)
        return nullptr;
    return f;
}

// ... and the row's year and WR_MON are the period's.
const PeriodSources::Figures *sourcesForMonth(const Row &row)
{
    // Penalties and rewards are stored by year and month rather than by date, so matching period
    // dates are not enough. A weekly row, whose WR_MON is a week number, can differ from the month
    // that was read.
    const PeriodSources::Figures *f = sourcesFor(row.workers);
    if (!f || f->year != row.whole("WR_YEAR") || f->month != row.whole("WR_MON"))
        return nullptr;
    return f;
}

// The attendance of the row's employee, from the shared figures when they are complete enough for
// this row, else by a statement of its own.
Attendance employeeAttendance(const Row &row)
{
    const PeriodSources::Figures *f = sourcesFor(row.workers);
    // Sources read with a rate of 0 hold every figure and serve any row. Those read with a rate
    // lack the second-currency overtime and absence, so the row's price must equal it exactly;
    // otherwise the row would receive zeros for them.
    if (f && (!(f->rate > 0) || row.rate() == f->rate))
        return f->attendance.value(row.number());
    Platform::Params period = row.period();
    // The end is exclusive: for 1 to 31 January `next` is 1 February, so a value on the 31st that
    // carries a time of day would still count.
    period.set(s("next"), row.workers.RatbToDate.addDays(1));
    Platform::Statement sums(row.db(), s("SELECT ") + attendanceFigures()
                                           + s("FROM WDAWAM WHERE WD_NUM = :n "
                                               "AND WD_DATE >= :from AND WD_DATE < :next"));
    sums.bind(period);
    // An aggregate without GROUP BY gives one row even when no day matches, with a count of 0 and
    // null totals.
    return sums.next() ? readAttendance(sums, 0) : Attendance();
}

// The days of the leaves of `leaveType` (1 paid, 2 unpaid) starting in the period.
int leaveDays(const Row &row, int leaveType)
{
    // Both kinds were summed together, so one lookup serves either; an employee without leaves
    // gets 0 and 0.
    if (const PeriodSources::Figures *f = sourcesFor(row.workers)) {
        const std::pair<int, int> days = f->leaveDays.value(row.number());
        return leaveType == 1 ? days.first : days.second;
    }
    // A leave belongs wholly to the period it starts in: one of 5 days starting on 30 January
    // counts 5 days in January and none in February.
    Platform::Params period = row.period();
    period.set(s("next"), row.workers.RatbToDate.addDays(1));
    period.set(s("type"), leaveType);
    return row.db()
        .scalar(s("SELECT COALESCE(sum(WHOLDAY.WH_DAYS), 0) FROM whol_type "
                  "INNER JOIN WHOLDAY ON whol_type.wht_num = WHOLDAY.WH_TYPE "
                  "WHERE WHOLDAY.WH_NUM = :n AND WHOLDAY.WH_BGDT >= :from "
                  "AND WHOLDAY.WH_BGDT < :next AND whol_type.wht_type = :type"),
                period)
        .toInt();
}

} // namespace

// Reads everything at once as a snapshot, so later writes to these tables are not seen. Loan
// accounts that are not an employee's are the exception, as they are read on first use.
PeriodSources::PeriodSources(TDM_WORKERS &workers, const QDate &from, const QDate &to, int year,
                             int month, double rate)
    : m_figures(std::make_unique<Figures>())
    , m_outer(nullptr)
{
    Figures &f = *m_figures;
    f.workers = &workers;
    f.from = from;
    f.to = to;
    f.year = year;
    f.month = month;
    // A negative rate is treated as 0, meaning the full figures are read.
    f.rate = rate > 0 ? rate : 0;
    Platform::Connection &db = workers.connection();
    const Platform::Params period{{s("from"), from}, {s("next"), to.addDays(1)}};
    const Platform::Params monthParams{{s("y"), year}, {s("m"), month}};
    // Each employee's days through the index by employee and date, so that every sum adds the
    // rows in the order the statement of one employee adds them. The second-currency overtime
    // and absence give way to the twins of the local sums in rows of a rate above 0
    // (applyAttendanceSums sets the local amount after its twin); the days' totals serve only
    // hourly and piece employees (CalcWRatbBasAmount), and are summed only when the employee
    // file has an employee whose salary type is neither monthly nor daily.
    const bool hourly =
        db.scalar(s("SELECT 1 FROM WORKER WHERE NOT (W_RATBTP IN (1, 2)) LIMIT 1")).isValid();
    {
        // INDEXED BY makes SQLite reject the statement if the named index does not exist, so
        // renaming or dropping that index breaks this read. The same holds for the advances below.
        Platform::Statement days(
            db, s("SELECT WD_NUM, ") + attendanceFigures(!(f.rate > 0), hourly)
                    + s("FROM WDAWAM INDEXED BY WDAWAM_WD_NUM_WD_DATE "
                        "WHERE WD_NUM IN (SELECT W_NUM FROM WORKER) "
                        "AND WD_DATE >= :from AND WD_DATE < :next GROUP BY WD_NUM"));
        days.bind(period);
        // WD_NUM takes column 0, so the figures start at column 1.
        while (days.next())
            f.attendance.insert(days.value(0).toLongLong(), readAttendance(days, 1));
    }
    {
        // Conditional sums give both kinds of leave in one pass. A leave whose type is not in
        // whol_type is dropped by the join, as it is in leaveDays.
        Platform::Statement leave(
            db, s("SELECT WHOLDAY.WH_NUM, "
                  "COALESCE(sum(CASE WHEN whol_type.wht_type = 1 THEN WHOLDAY.WH_DAYS END), 0), "
                  "COALESCE(sum(CASE WHEN whol_type.wht_type = 2 THEN WHOLDAY.WH_DAYS END), 0) "
                  "FROM whol_type INNER JOIN WHOLDAY ON whol_type.wht_num = WHOLDAY.WH_TYPE "
                  "WHERE WHOLDAY.WH_BGDT >= :from AND WHOLDAY.WH_BGDT < :next "
                  "GROUP BY WHOLDAY.WH_NUM"));
        leave.bind(period);
        while (leave.next())
            f.leaveDays.insert(leave.value(0).toLongLong(),
                               {leave.value(1).toInt(), leave.value(2).toInt()});
    }
    {
        Platform::Statement advances(
            db, s("SELECT Ws_NUM, COALESCE(Sum(Ws_Amnt), 0) FROM WSOLAF "
                  "INDEXED BY WSOLAF_Ws_NUM_Ws_Date WHERE Ws_NUM IN (SELECT W_NUM FROM WORKER) "
                  "AND Ws_Date >= :from AND Ws_Date < :next GROUP BY Ws_NUM"));
        advances.bind(period);
        while (advances.next())
            f.advances.insert(advances.value(0).toLongLong(), advances.value(1).toDouble());
    }
    // Keeps one row for each employee. With the order by num and SerNo, the first one met has the
    // lowest SerNo, the same row that firstOfMonth picks with LIMIT 1: of SerNo 4 and 9, row 4
    // stays.
    auto firstRows = [&db, &monthParams](const char *sql, QHash<qint64, FirstRow> &into) {
        Platform::Statement rows(db, s(sql));
        rows.bind(monthParams);
        while (rows.next()) {
            const qint64 number = rows.value(0).toLongLong();
            // QHash::insert replaces an existing entry, so without this test the last row would
            // win.
            if (into.contains(number))
                continue;
            FirstRow row;
            // Starts at 1 to leave out the employee number, so positions match those of the
            // single-employee statement.
            for (int i = 1; i < rows.columnCount(); ++i)
                row.append(rows.value(i));
            into.insert(number, row);
        }
    };
    // The columns after num must stay in the order of the SELECT in applyPenalty, which reads them
    // by position.
    firstRows("SELECT num, type, detail, detail2 FROM punsh WHERE pyear = :y AND pmonth = :m "
              "ORDER BY num, SerNo",
              f.penalties);
    // The same rule ties these columns to the SELECT in applyReward.
    firstRows("SELECT num, aMNT, AMNT2 FROM MKAFAT WHERE pyear = :y AND pmonth = :m "
              "ORDER BY num, SerNo",
              f.rewards);
    {
        Platform::Statement loans(db, s("SELECT WNum, QNum, KistAm, StillAm FROM WQard "
                                        "WHERE StillAm > 0 ORDER BY WNum, QNum"));
        while (loans.next()) {
            const qint64 number = loans.value(0).toLongLong();
            // Rows come ordered by QNum, so the loan with the lowest number is kept, as in the
            // single-employee statement.
            if (!f.loans.contains(number))
                f.loans.insert(number, {loans.value(1), loans.value(2), loans.value(3)});
        }
    }
    {
        Platform::Statement accounts(
            db, s("SELECT MS_NUM, MS_CUR, MS_LBAL, MS_LBAL2 FROM Facmast WHERE MS_NUM IN "
                  "(SELECT W_NUM FROM WORKER)"));
        while (accounts.next())
            f.accounts.insert(accounts.value(0).toDouble(),
                              {accounts.value(1), accounts.value(2), accounts.value(3)});
    }
    // Registered only after all reads are done, so an exception from one of them leaves the
    // previous sources in force.
    m_outer = activeSources;
    activeSources = m_figures.get();
}

PeriodSources::~PeriodSources()
{
    // Hands back to the sources that were active before. Nested objects must end in the reverse
    // order of their creation, because m_outer is restored without a check that it still exists.
    if (activeSources == m_figures.get())
        activeSources = m_outer;
}

// Expects WR_DAYS and WR_HPDAYS to be set already. The type comes from the employee file
// (W_RATBTP), whereas applyAttendanceSums and applySalaryDays go by the row's WR_RATBTYP.
void CalcWRatbBasAmount(TDM_WORKERS &workers, SalaryRowValues &values)
{
    const Row row{workers, values};
    const int days = row.whole("WR_DAYS");
    const int type = row.workerWhole("W_RATBTP");
    double amount = 0;
    switch (type) {
    case 1:
        // The full salary, whatever WR_DAYS says.
        amount = row.worker("w_salary");
        break;
    case 2:
        amount = round2(row.worker("W_RATBDY") * days);
        break;
    case 3: {
        // This `days` hides the integer of the same name from the outer scope.
        const Attendance days = employeeAttendance(row);
        // A null total converts to 0. The amount then stays 0 and WR_DAYS keeps the value it had.
        const double total = (row.secondCurrency() ? days.total2 : days.total).toDouble();
        if (total > 0) {
            row.set("WR_DAYS", days.sums.days);
            amount = total;
        }
        break;
    }
    default:
        break;
    }
    // Also reached by a type outside 1 to 3, whose amount is still 0. Example for a daily
    // employee: a wage of 50, 20 days and 2 days of paid leave give 1000 + 100 = 1100.
    const int paidLeave = row.whole("WR_HPDAYS");
    if (type != 1 && paidLeave > 0)
        amount = round2(amount + paidLeave * row.worker("W_RATBDY"));
    // Written even when the amount is 0, so a recalculation clears an earlier one.
    row.setSalaryAmount("WR_BASAM", "WR_BASAM2", amount);
}

// Must run before CalcWRatbBasAmount, which pays for WR_HPDAYS.
void CalcHPDays(TDM_WORKERS &workers, SalaryRowValues &values)
{
    const Row row{workers, values};
    row.set("WR_HWDAYS", employeeAttendance(row).allDayOvertime);
    row.set("WR_HPDAYS", leaveDays(row, 1));
}

// Only returns the count and leaves the row unchanged; the row serves here to name the employee.
int Holdays_Count(TDM_WORKERS &workers)
{
    DatasetSalaryValues values(workers);
    return leaveDays(Row{workers, values}, 2);
}

// One read whose result is meant to be passed on to applyAttendanceSums, applySalaryDays and
// applyAllowances.
AttendanceSums attendanceSums(TDM_WORKERS &workers, SalaryRowValues &values)
{
    return employeeAttendance(Row{workers, values}).sums;
}

void applyAttendanceSums(TDM_WORKERS &workers, SalaryRowValues &values, const AttendanceSums &sums)
{
    const Row row{workers, values};
    const int type = row.whole("WR_RATBTYP");
    if (type != 1 && type != 2)
        return;
    row.set("WR_OVTHR", sums.overtimeHours);
    // The twin goes before its local amount, the reverse of setSalaryAmount: the local amount's
    // twin rule then has the last word. Sources read with a rate leave overtime2 and absence2 at
    // 0, so swapping the order would leave those zeros in the row.
    row.set("WR_OVTAM2", sums.overtime2);
    row.set("WR_OVTAM", sums.overtime);
    row.set("WR_ABSAM2", sums.absence2);
    row.set("WR_ABSAM", sums.absence);
    row.set("WR_ABSHR", sums.absenceHours);
}

// Must run before CalcWRatbBasAmount and applyAllowances, which multiply by WR_DAYS. For an hourly
// or piece employee with an attendance total, CalcWRatbBasAmount later replaces WR_DAYS with his
// attendance days.
void applySalaryDays(TDM_WORKERS &workers, SalaryRowValues &values, const AttendanceSums &sums)
{
    const Row row{workers, values};
    const int type = row.whole("WR_RATBTYP");
    const bool monthlyRow = row.whole("WR_Class") == 0;
    // Unpaid leave is looked up only for monthly rows of types other than daily, as no other case
    // uses it.
    const int unpaid = monthlyRow && type != 2 ? leaveDays(row, 2) : 0;
    // Example: a month of 30 days with 3 days of unpaid leave gives 27.
    if (monthlyRow && (type == 1 || type == 3))
        row.set("WR_DAYS", workers.PeriodMonthDays - unpaid);
    else
        row.set("WR_DAYS", sums.days);
    // Written even when 0, so that applyHireDate adds to a fresh count rather than to one from an
    // earlier calculation.
    if (monthlyRow && type == 1)
        row.set("wr_holdaycount", unpaid);
}

void applyAllowances(TDM_WORKERS &workers, SalaryRowValues &values, const AttendanceSums &sums)
{
    const Row row{workers, values};
    const double days = row.whole("WR_DAYS");
    // The fallback of 30 keeps the proration below from dividing by zero when the month's length
    // is not set.
    const double monthDays = workers.PeriodMonthDays > 0 ? workers.PeriodMonthDays : 30;
    auto kind = [&row](const char *name) { return row.workerWhole(name); };
    // Starts from the attendance allowances in the salary currency, the same currency as the
    // amounts of the employee file added next.
    double total = row.secondCurrency() ? sums.allowances2 : sums.allowances;
    const double house = row.worker("w_bad_house");
    // A monthly housing allowance is paid whole: with WR_DAYS at 27, a monthly 300 stays 300,
    // while a daily 10 gives 270.
    total += kind("w_bad_house_type") == 1 ? house : days * house;
    for (auto [amountName, kindName] : {std::pair{"w_bad_food", "w_bad_food_type"},
                                        std::pair{"w_bad_trans", "w_bad_trans_type"}}) {
        const double amount = row.worker(amountName);
        // Food and transport of kind 1 are prorated, unlike housing: a monthly 300 for 27 of 30
        // days gives 270. Of this kind only amounts above 0 count.
        if (kind(kindName) != 1)
            total += days * amount;
        else if (amount > 0)
            total += days * amount / monthDays;
    }
    row.setSalaryAmount("WR_BADAM", "WR_BADAM2", total);

    // Kept out of the total because it has columns of its own. A monthly amount of 0 or less
    // writes nothing, so wr_others keeps the value the row already had.
    const double others = row.worker("w_bad_others");
    if (kind("w_bad_others_type") != 1)
        row.setSalaryAmount("wr_others", "wr_others2", days * others);
    else if (others > 0)
        row.setSalaryAmount("wr_others", "wr_others2", days * others / monthDays);
}

// Both amounts are taken as the employee file gives them, without the currency conversion used by
// the other components.
void applyHealthInsurance(TDM_WORKERS &workers, SalaryRowValues &values)
{
    const Row row{workers, values};
    row.set("wr_healthpay", round2(row.worker("w_healthpay")));
    // Set after the local amount so that it replaces what the twin rule gave; when it is null, the
    // rule's result stays.
    if (!row.values.employeeNull("w_healthpay2"))
        row.set("wr_healthpay2", round2(row.worker("w_healthpay2")));
}

void applyEmployeeAccount(TDM_WORKERS &workers, SalaryRowValues &values, Calculation calculation)
{
    const Row row{workers, values};
    const PeriodSources::Figures *sources = sourcesFor(workers);
    // An employee without an account yields an invalid balance by either route, and then neither
    // balance column is written.
    const QVariant balance = sources
        ? sources->accounts.value(double(row.number()), {QVariant(), QVariant(), QVariant()})
              .local
        : row.db().scalar(s("SELECT MS_LBAL FROM Facmast WHERE MS_NUM = :n"),
                          {{s("n"), row.number()}});
    auto amount = [calculation](double value) {
        return calculation == Calculation::OneEmployee ? round2(value) : value;
    };
    if (balance.isValid()) {
        // A balance of 120 goes to WR_SALAM as 120, one of -80 to WR_LATAM as 80. Only one of the
        // two is set; the other keeps what the row held.
        if (balance.toDouble() >= 0)
            row.set("WR_SALAM", amount(balance.toDouble()));
        else
            row.set("WR_LATAM", amount(-balance.toDouble()));
    }
    double advances = 0;
    if (sources) {
        advances = sources->advances.value(row.number(), 0.0);
    } else {
        Platform::Params period = row.period();
        period.set(s("next"), workers.RatbToDate.addDays(1));
        advances = row.db()
                       .scalar(s("SELECT COALESCE(Sum(Ws_Amnt), 0) FROM WSOLAF WHERE Ws_NUM = :n "
                                 "AND Ws_Date >= :from AND Ws_Date < :next"),
                               period)
                       .toDouble();
    }
    // Adds to the balance just written: 120 and advances of 50 give 170. With a negative or
    // missing balance it adds to whatever WR_SALAM already held, so the row should start with that
    // column clear.
    if (advances > 0)
        row.set("WR_SALAM", row.value("WR_SALAM") + advances);
}

// Tries an open loan first, then the loans account by its local or its foreign balance. The result
// is the amount owed before this instalment, not the instalment; 0 means that nothing was written.
double applyLoanInstalment(TDM_WORKERS &workers, SalaryRowValues &values, Calculation calculation)
{
    const Row row{workers, values};
    const PeriodSources::Figures *sources = sourcesFor(workers);
    // A loan entered in the loans window comes first, whether or not the employee file names a
    // loans account: its instalment is what the row deducts and the loan's balance follows the
    // row. Only without an open loan does the loans account's balance give the instalment.
    std::optional<LoanRow> open;
    if (sources) {
        const auto found = sources->loans.constFind(row.number());
        if (found != sources->loans.cend())
            open = found.value();
    } else {
        Platform::Statement first(row.db(), s("SELECT QNum, KistAm, StillAm FROM WQard "
                                              "WHERE WNum = :n AND StillAm > 0 "
                                              "ORDER BY QNum LIMIT 1"));
        first.bind({{s("n"), row.number()}});
        if (first.next())
            open = LoanRow{first.value(0), first.value(1), first.value(2)};
    }
    if (open) {
        const double owed = open->owed.toDouble();
        row.set("WR_QardNo", open->number.toLongLong());
        // The last instalment shrinks to the remainder: 200 against 150 still owed deducts 150.
        row.set("WR_GARAM", std::min(open->instalment.toDouble(), owed));
        return owed;
    }
    const qint64 account = row.values.employeeLongLong("W_SOLAC");
    if (account < 1)
        return 0;
    // Tells a missing account (nullopt) from one whose balances are 0 or null.
    auto readAccount = [&row, account]() -> std::optional<AccountRow> {
        Platform::Statement read(row.db(), s("SELECT MS_CUR, MS_LBAL, MS_LBAL2 FROM Facmast "
                                             "WHERE MS_NUM = :a"));
        read.bind({{s("a"), account}});
        if (!read.next())
            return std::nullopt;
        return AccountRow{read.value(0), read.value(1), read.value(2)};
    };
    std::optional<AccountRow> balances;
    if (sources) {
        // An employee's own account may serve as the loans account, so the figures already read
        // are tried before the chart.
        const auto found = sources->accounts.constFind(double(account));
        if (found != sources->accounts.cend()) {
            balances = found.value();
        } else {
            // The cache stores a missing account as well, so an unknown number is asked for only
            // once in a run.
            auto known = sources->loanAccounts.find(double(account));
            if (known == sources->loanAccounts.end())
                known = sources->loanAccounts.insert(double(account), readAccount());
            balances = known.value();
        }
    } else {
        balances = readAccount();
    }
    if (!balances)
        return 0;
    // A null currency converts to 0 and is handled as local.
    const int currency = balances->currency.toInt();
    const double local = balances->local.toDouble();
    const double foreign = balances->foreign.toDouble();
    // A run over all employees works on the local balance and W_SOLKST even for an account in
    // another currency; only the one-employee calculation goes on to the foreign branch.
    if (calculation == Calculation::AllEmployees || currency <= 1) {
        if (local <= 0)
            return 0;
        const double instalment = std::min(row.worker("W_SOLKST"), local);
        row.set("WR_GARAM", instalment);
        if (calculation == Calculation::OneEmployee && row.rate() > 0)
            row.set("WR_GARAM2", round2(instalment / row.rate()));
        return local;
    }
    if (foreign <= 0)
        return 0;
    // Example: W_SOLKST2 of 50 against a foreign balance of 30 at a rate of 3.75 sets WR_GARAM2 to
    // 30 and WR_GARAM to 112.50, and returns 30.
    const double instalment = std::min(row.worker("W_SOLKST2"), foreign);
    // The local amount precedes the twin, so the twin rule cannot replace the exact foreign
    // instalment. Without a rate only the twin is written.
    if (row.rate() > 0)
        row.set("WR_GARAM", round2(row.rate() * instalment));
    row.set("WR_GARAM2", instalment);
    return foreign;
}

// Reads the tables directly and does not consult an active PeriodSources, so it shows the balances
// as they stand now.
double loanBalance(TDM_WORKERS &workers, qint64 number)
{
    Platform::Connection &db = workers.connection();
    // The same filter and order as applyLoanInstalment, so both speak of the same loan.
    const QVariant owed = db.scalar(s("SELECT StillAm FROM WQard WHERE WNum = :n AND StillAm > 0 "
                                      "ORDER BY QNum LIMIT 1"),
                                    {{s("n"), number}});
    if (owed.isValid() && !owed.isNull())
        return owed.toDouble();
    // Gives no row when the employee is unknown, his W_SOLAC is below 1 or null, or the account
    // does not exist; the result is then 0.
    Platform::Statement account(db, s("SELECT a.MS_CUR, a.MS_LBAL, a.MS_LBAL2 FROM WORKER w "
                                      "JOIN Facmast a ON a.MS_NUM = w.W_SOLAC "
                                      "WHERE w.W_NUM = :n AND w.W_SOLAC >= 1"));
    account.bind({{s("n"), number}});
    if (!account.next())
        return 0;
    const double balance = account.value(0).toInt() <= 1 ? account.value(1).toDouble()
                                                         : account.value(2).toDouble();
    return std::max(balance, 0.0);
}

// Adds to the absence and leave columns, so it belongs after applyAttendanceSums and
// applySalaryDays, which overwrite them, and runs once per calculation.
int applyHireDate(TDM_WORKERS &workers, SalaryRowValues &values, Calculation calculation)
{
    const Row row{workers, values};
    const QDate hired = row.values.employeeDate("W_BGWRK");
    // Someone hired on the first day of the period has missed nothing, hence <= rather than <.
    if (row.workerWhole("W_RATBTP") != 1 || !hired.isValid()
        || hired <= workers.RatbFromDate)
        return 0;
    // The hire date itself is not counted as absent: a period from 1 March and a hire date of 11
    // March give 10 days, which at a daily wage of 50 is an absence of 500.
    const int days = int(workers.RatbFromDate.daysTo(hired));
    if (calculation == Calculation::OneEmployee) {
        const double absence = days * row.worker("W_RATBDY");
        if (row.secondCurrency()) {
            // Worked out before WR_ABSAM is set, because that assignment fires the twin rule and
            // changes WR_ABSAM2; the saved sum is then written last.
            const double twin = row.value("WR_ABSAM2") + absence;
            row.set("WR_ABSAM", round2(row.value("WR_ABSAM") + absence * row.rate()));
            row.set("WR_ABSAM2", twin);
        } else {
            row.set("WR_ABSAM", row.value("WR_ABSAM") + absence);
        }
    } else if (row.whole("WR_Class") == 0) {
        // Only the leave count grows here; WR_DAYS is left as it is. A weekly row gets no change,
        // though the days are still returned.
        row.set("wr_holdaycount", row.whole("wr_holdaycount") + days);
    }
    return days;
}

namespace {

// The row's employee's first row of the row's year and WR_MON in a penalty or reward table
// (empty when none), from the period's sources or read by `sql`.
FirstRow firstOfMonth(const Row &row, QHash<qint64, FirstRow> PeriodSources::Figures::*rows,
                      const char *sql)
{
    // The pointer to member selects the penalties or the rewards, so one lookup serves both; an
    // absent employee gives an empty list.
    if (const PeriodSources::Figures *f = sourcesForMonth(row))
        return (f->*rows).value(row.number());
    // `sql` must name its columns in the same order as the constructor's statement after num,
    // since the caller cannot tell which route supplied the row.
    Platform::Statement first(row.db(), s(sql));
    first.bind({{s("n"), row.number()}, {s("y"), row.whole("WR_YEAR")},
                {s("m"), row.whole("WR_MON")}});
    FirstRow found;
    if (first.next())
        for (int i = 0; i < first.columnCount(); ++i)
            found.append(first.value(i));
    return found;
}

} // namespace

void applyPenalty(TDM_WORKERS &workers, SalaryRowValues &values, Calculation calculation)
{
    const Row row{workers, values};
    const FirstRow penalty = firstOfMonth(
        row, &PeriodSources::Figures::penalties,
        "SELECT type, detail, detail2 FROM punsh WHERE num = :n AND pyear = :y AND pmonth = :m "
        "ORDER BY SerNo LIMIT 1");
    // The type is compared without surrounding blanks; a penalty of another type leaves the row
    // untouched.
    if (penalty.isEmpty() || penalty.value(0).toString().trimmed() != s("خصم"))
        return;
    bool isNumber = false;
    double amount = Platform::typedNumber(penalty.value(1).toString(), &isNumber);
    // Text that is not a number counts as 0, but the second amount below is still considered.
    if (!isNumber)
        amount = 0;
    // Adds to what the row already holds, so applying it twice deducts the penalty twice.
    row.set("WR_JAZAM", row.value("WR_JAZAM") + amount);
    const QString second = penalty.value(2).toString().trimmed();
    if (!second.isEmpty()) {
        // Replaces the twin rather than adding to it, and comes after the local amount so that the
        // twin rule does not undo it.
        row.set("WR_JAZAM2", second.toDouble());
    } else if (calculation == Calculation::OneEmployee) {
        // Converts this penalty alone, while the branch below converts the whole column. With 50
        // already in WR_JAZAM, a penalty of 100 and a rate of 4, one employee gets 100 / 4 = 25
        // and a run gets 150 / 4 = 37.5.
        if (row.rate() > 0)
            row.set("WR_JAZAM2", round2(amount / row.rate()));
    } else if (row.value("WR_JAZAM") > 0 && row.rate() != 0) {
        row.set("WR_JAZAM2", round2(row.value("WR_JAZAM") / row.rate()));
    }
}

void applyReward(TDM_WORKERS &workers, SalaryRowValues &values, Calculation calculation)
{
    const Row row{workers, values};
    const FirstRow reward = firstOfMonth(
        row, &PeriodSources::Figures::rewards,
        "SELECT aMNT, AMNT2 FROM MKAFAT WHERE num = :n AND pyear = :y AND pmonth = :m "
        "ORDER BY SerNo LIMIT 1");
    if (reward.isEmpty())
        return;
    const double amount = reward.value(0).toDouble();
    // Replaces the amount instead of adding to it, so repeating the call does no harm, unlike
    // applyPenalty.
    row.set("WR_MAKAM", amount);
    // A stored second amount of 0 counts as given and is used; only a null falls back to the rate.
    // Then 100 at a rate of 3 gives 33.33 for one employee and the unrounded quotient in a run.
    if (!reward.value(1).isNull() && reward.value(1).isValid())
        row.set("WR_MAKAM2", reward.value(1).toDouble());
    else if (row.rate() > 0)
        row.set("WR_MAKAM2", calculation == Calculation::OneEmployee
                                 ? round2(amount / row.rate())
                                 : amount / row.rate());
}

// ---------------------------------------------------------------- on the TWRATB row

void CalcWRatbBasAmount(TDM_WORKERS &workers)
{
    // Opens the row for editing when needed; the other forwarding overloads below do not do this
    // themselves.
    if (!workers.TWRATB.isEditing())
        workers.TWRATB.edit();
    DatasetSalaryValues values(workers);
    CalcWRatbBasAmount(workers, values);
}

// This overload and those after it build a DatasetSalaryValues for the length of the call and
// forward, so a rule changed in the overload above holds for both kinds of row.
void CalcHPDays(TDM_WORKERS &workers)
{
    DatasetSalaryValues values(workers);
    CalcHPDays(workers, values);
}

AttendanceSums attendanceSums(TDM_WORKERS &workers)
{
    DatasetSalaryValues values(workers);
    return attendanceSums(workers, values);
}

void applyAttendanceSums(TDM_WORKERS &workers, const AttendanceSums &sums)
{
    DatasetSalaryValues values(workers);
    applyAttendanceSums(workers, values, sums);
}

void applySalaryDays(TDM_WORKERS &workers, const AttendanceSums &sums)
{
    DatasetSalaryValues values(workers);
    applySalaryDays(workers, values, sums);
}

void applyAllowances(TDM_WORKERS &workers, const AttendanceSums &sums)
{
    DatasetSalaryValues values(workers);
    applyAllowances(workers, values, sums);
}

void applyHealthInsurance(TDM_WORKERS &workers)
{
    DatasetSalaryValues values(workers);
    applyHealthInsurance(workers, values);
}

void applyEmployeeAccount(TDM_WORKERS &workers, Calculation calculation)
{
    DatasetSalaryValues values(workers);
    applyEmployeeAccount(workers, values, calculation);
}

// Passes on the balance owed, not the instalment written to the row.
double applyLoanInstalment(TDM_WORKERS &workers, Calculation calculation)
{
    DatasetSalaryValues values(workers);
    return applyLoanInstalment(workers, values, calculation);
}

int applyHireDate(TDM_WORKERS &workers, Calculation calculation)
{
    DatasetSalaryValues values(workers);
    return applyHireDate(workers, values, calculation);
}

void applyPenalty(TDM_WORKERS &workers, Calculation calculation)
{
    DatasetSalaryValues values(workers);
    applyPenalty(workers, values, calculation);
}

void applyReward(TDM_WORKERS &workers, Calculation calculation)
{
    DatasetSalaryValues values(workers);
    applyReward(workers, values, calculation);
}

} // namespace Payroll
