/*
 * Starts, calculates, saves and deletes salary rows in WRATB, either one at a time through the
 * TWRATB dataset or for many employees in one run. A single row goes through startSalaryRow,
 * calculateSalaryRow and saveSalaryRow, and stays an unsaved edit until the last of them posts it.
 * The mass run fills plain values and inserts them itself, but both ways share calculateValues, so
 * a change there affects both. The period has to be put into the data module with setSalaryPeriod
 * before any amount is worked out, because the wage divisor is read from there.
 */
#include "salarycalculation.h"

#include "endofservice.h"
#include "incometax.h"
#include "loans.h"
#include "salaryrow.h"
#include "salaryvalues.h"

#include "core/datasettransaction.h"
#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <QSet>

#include <optional>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The amounts a calculation computes; a recalculation clears them first.
const char *const ComputedAmounts[] = {
    "WR_DAYS", "WR_HPDAYS", "WR_HWDAYS", "wr_holdaycount", "WR_OVTHR", "WR_ABSHR",
    "WR_BASAM", "WR_BASAM2", "WR_OVTAM", "WR_OVTAM2", "WR_LATAM", "WR_LATAM2",
    "WR_BADAM", "WR_BADAM2", "WR_MAKAM", "WR_MAKAM2", "wr_others", "wr_others2",
    "WR_JAZAM", "WR_JAZAM2", "WR_GARAM", "WR_GARAM2", "WR_SALAM", "WR_SALAM2",
    "WR_ABSAM", "WR_ABSAM2", "wr_healthpay", "wr_healthpay2", "WR_UnPHolAm", "WR_UnPHolAm2",
    "WR_TAXAM", "WR_TAXAM2", "WR_QardNo"};

// Called first by the functions that start, save, delete or mass-calculate rows.
// calculateSalaryRow does not ask for the right, since it only changes an edit that saveSalaryRow
// must still post.
void requireSalaryRight(TDM_WORKERS &workers)
{
    Personnel::PersonnelRights::read(workers.dm1f()).requireRight(s("Rates"));
}

// Either mark above zero blocks the change: WR_RCRD1 and WR_RCRD2 tie the row to accounting
// entries, which would no longer agree with changed amounts.
void requireUnposted(Platform::Dataset &row)
{
    if (row.field(s("WR_RCRD1")).asLongLong() > 0 || row.field(s("WR_RCRD2")).asLongLong() > 0)
        throw Platform::RuleError(s("لا يمكن تعديل راتب عليه قيود محاسبية"));
}

// WR_Class is not compared, so a weekly row of week 5 also counts as the row of May in the same
// year. `except` is the key of the row being saved, which must not be found as its own duplicate;
// the default -1 leaves no row out.
bool hasRow(TDM_WORKERS &workers, qint64 number, int year, int month, qint64 except = -1)
{
    return workers.connection()
        .scalar(s("SELECT 1 FROM WRATB WHERE WR_NUM = :n AND WR_MON = :m AND WR_YEAR = :y "
                  "AND WR_SERNO <> :k"),
                {{s("n"), number}, {s("m"), month}, {s("y"), year}, {s("k"), except}})
        .isValid();
}

// Currency 1 is the local one, and an employee without a currency counts as local too, matching
// the default of 1 that copyEmployee writes.
bool paidInSecondCurrency(const SalaryRowValues &row)
{
    return !row.employeeNull("w_curcode") && row.employeeInt("w_curcode") != 1;
}

// The daily wage in the second currency that a new row starts with: the employee file's own
// (W_RATBDY2) when it holds one; no window fills it, so otherwise the daily wage W_RATBDY, which
// is in the employee's salary currency, as it reads in the second currency at `rate`.
double secondDailyWage(const SalaryRowValues &row, double rate)
{
    if (const double own = row.employeeFloat("W_RATBDY2"); own != 0)
        return own;
    const double daily = row.employeeFloat("W_RATBDY");
    if (paidInSecondCurrency(row))
        return daily;
    // A local daily wage of 100 at rate 3.5 gives 28.57. A rate of zero or less gives 0 instead of
    // a division by zero.
    return rate > 0 ? Platform::roundTo(daily / rate, 2) : 0.0;
}

// The employee file's values that a new row copies.
void copyEmployee(SalaryRowValues &row, const SalaryPeriod &period, double rate)
{
    row.setValue("WR_NUM", row.employeeValue("W_NUM"));
    row.setValue("WR_YEAR", period.year);
    row.setValue("WR_MON", period.month);
    row.setValue("WR_Class", period.rowClass);
    // Only weekly rows store their dates. A monthly row is found again from WR_YEAR and WR_MON
    // alone, as rowPeriod does.
    if (period.rowClass == 1) {
        row.setValue("WR_BgDate", period.from);
        row.setValue("WR_UpDate", period.to);
    }
    row.setAmount("wr_CurPrice", rate);
    row.setValue("Wr_NAME", row.employeeValue("W_NAME"));
    row.setValue("WR_RATBTYP", row.employeeValue("W_RATBTP"));
    row.setValue("wr_curcode",
                 row.employeeNull("w_curcode") ? QVariant(1) : row.employeeValue("w_curcode"));
    row.setValue("WR_IncTax", row.employeeBool("W_INTAX"));
    row.setAmount("WR_RATBDAY", row.employeeFloat("W_RATBDY"));
    row.setAmount("WR_RATBDAY2", secondDailyWage(row, rate));
}

// The daily wages of a monthly employee: his salary over the month's work days.
void monthlyDailyWage(TDM_WORKERS &workers, SalaryRowValues &row)
{
    if (row.employeeInt("W_RATBTP") != 1)
        return;
    // The configured work days win when they are at least 1, otherwise the calendar days of the
    // period's first month are used. setSalaryPeriod must therefore have run before; with neither
    // number available the wages copied from the employee file stay.
    const int divisor =
        workers.MonthWorkDays >= 1 ? workers.MonthWorkDays : workers.PeriodMonthDays;
    if (divisor < 1)
        return;
    // The salary is in the employee's currency: a second-currency employee's daily wage is in
    // that currency, its local value at the row's rate.
    const double daily = Platform::roundTo(row.employeeFloat("w_salary") / divisor, 2);
    // With a salary of 3000 over 26 days, `daily` is 115.38. At rate 3.5 a second-currency
    // employee gets 403.83 local and 115.38 second, while a local one gets 115.38 local and 32.97
    // second. The rate is read from the row, so copyEmployee has to set wr_CurPrice first.
    const bool second = paidInSecondCurrency(row);
    const double rate = row.asFloat("wr_CurPrice");
    row.setValue("WR_RATBDAY", second ? Platform::roundTo(daily * rate, 2) : daily);
    row.setValue("WR_RATBDAY2",
                 second ? daily : (rate > 0 ? Platform::roundTo(daily / rate, 2) : 0.0));
}

// The basic amount of a row whose basic is still 0 (all employees): by salary type from the
// employee file and WR_DAYS, paid leave at the daily wage for non-monthly types.
void fallbackBasicAmount(SalaryRowValues &row)
{
    // An amount already found by CalcWRatbBasAmount in either currency is kept; adding the
    // fall-back to it would pay the basic twice.
    if (row.asFloat("WR_BASAM") != 0 || row.asFloat("WR_BASAM2") != 0)
        return;
    const int days = row.asInt("WR_DAYS");
    const int type = row.employeeInt("W_RATBTP");
    double amount = 0;
    // A monthly employee gets the full salary whatever WR_DAYS says, while types 2 and 3 multiply
    // their own rate by the days. Any other type starts from 0 and can only gain paid leave below.
    if (type == 1)
        amount = row.employeeFloat("w_salary");
    else if (type == 2)
        amount = row.employeeFloat("W_RATBDY") * days;
    else if (type == 3)
        amount = row.employeeFloat("W_RATBMN") * days;
    const int paidLeave = row.asInt("WR_HPDAYS");
    // Type 2 with a daily wage of 100, 20 days and 2 days of paid leave gets 2000 + 200 = 2200.
    // Monthly employees are excluded because their full salary already covers the leave.
    if (type != 1 && paidLeave > 0)
        amount += paidLeave * row.employeeFloat("W_RATBDY");
    const double rate = row.asFloat("wr_CurPrice");
    // The employee file's wages are in the employee's own currency, so for a second-currency
    // employee the computed amount belongs in WR_BASAM2 and its value at the row's rate in
    // WR_BASAM.
    if (paidInSecondCurrency(row)) {
        row.setAmount("WR_BASAM", Platform::roundTo(amount * rate, 2));
        row.setAmount("WR_BASAM2", amount);
    } else {
        row.setAmount("WR_BASAM", amount);
    }
}

// calculateSalaryRow on a row held anywhere, the period already the data module's.
double calculateValues(TDM_WORKERS &workers, SalaryRowValues &row, Calculation calculation)
{
    // Clearing comes first so that calculating the same row twice does not add up. With a fixed
    // deduction of 50 and a penalty of 30, WR_JAZAM restarts from 50 each time instead of carrying
    // the earlier penalty along. The loan number is set to null as well, so a loan from an earlier
    // calculation does not stay on the row.
    row.setZero(ComputedAmounts);
    row.setValue("WR_QardNo", QVariant());
    row.setAmount("WR_JAZAM", row.employeeFloat("W_KhasmTabt"));

    // The all-employees run takes the basic amount before the days are known (its fall-back
    // completes it); the one-employee window after them.
    if (calculation == Calculation::AllEmployees)
        CalcWRatbBasAmount(workers, row);
    CalcHPDays(workers, row);
    applyPenalty(workers, row, calculation);
    applyReward(workers, row, calculation);
    const double loanBalance = applyLoanInstalment(workers, row, calculation);
    applyEmployeeAccount(workers, row, calculation);
    // The attendance is summed once and the same sums go to the attendance amounts, the salary
    // days and the allowances, so the three work from the same figures.
    const AttendanceSums sums = attendanceSums(workers, row);
    applyAttendanceSums(workers, row, sums);
    applySalaryDays(workers, row, sums);
    applyHireDate(workers, row, calculation);
    applyHealthInsurance(workers, row);
    applyAllowances(workers, row, sums);
    if (calculation == Calculation::OneEmployee)
        CalcWRatbBasAmount(workers, row);
    else
        fallbackBasicAmount(row);
    // The totals come last because they add up the amounts the steps above and the basic amount
    // have left on the row.
    WratbTotals(workers, row);
    return loanBalance;
}

// Checks for a duplicate again although startSalaryRow did so, because the number, year or month
// may have changed while the row was edited, or another row may have been stored meanwhile. A new
// row has no stored key of its own, so it is compared with all rows.
void saveRow(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    const qint64 self = row.state() == Platform::DatasetState::Insert ? -1 : row.currentKey();
    if (hasRow(workers, row.field(s("WR_NUM")).asLongLong(), row.field(s("WR_YEAR")).asInt(),
               row.field(s("WR_MON")).asInt(), self))
        throw Platform::RuleError(s("تكرار .. الرقم مسجل"));
    row.post();
}

} // namespace

SalaryPeriod SalaryPeriod::ofMonth(int year, int month)
{
    SalaryPeriod period;
    period.year = year;
    period.month = month;
    period.from = QDate(year, month, 1);
    // An impossible month such as 13 leaves both dates invalid, and isValid then rejects the
    // period. February 2024 runs from the 1st to the 29th.
    if (period.from.isValid())
        period.to = QDate(year, month, period.from.daysInMonth());
    return period;
}

SalaryPeriod SalaryPeriod::ofWeek(const QDate &firstDay)
{
    SalaryPeriod period;
    period.rowClass = 1;
    period.from = firstDay;
    period.to = firstDay.addDays(6);
    // Year and number both come from the last day, not the first. The week from 4 to 10 March 2024
    // gets month 10, its ISO week number, so `month` may exceed 12 in a weekly period.
    period.year = period.to.year();
    period.month = period.to.weekNumber();
    return period;
}

SalaryPeriod SalaryPeriod::startingOn(const QDate &firstDay, int rowClass)
{
    if (rowClass == 1)
        return ofWeek(firstDay);
    // Starting on 10 March 2024 gives 10 to 31 March with year 2024 and month 3. Only the first
    // day moves, so the row still counts as March's when duplicates are looked for.
    SalaryPeriod period = ofMonth(firstDay.year(), firstDay.month());
    period.from = firstDay;
    return period;
}

SalaryPeriod rowPeriod(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    if (row.field(s("WR_Class")).asInt() == 1) {
        // The year and week number are worked out again from WR_BgDate; a valid stored WR_UpDate
        // then replaces only the last day.
        SalaryPeriod period = SalaryPeriod::ofWeek(row.field(s("WR_BgDate")).asDate());
        if (row.field(s("WR_UpDate")).asDate().isValid())
            period.to = row.field(s("WR_UpDate")).asDate();
        return period;
    }
    // Gives the whole month even if the row was calculated from a later first day, because that
    // day is not stored. A caller who needs the shorter period passes it to calculateSalaryRow.
    return SalaryPeriod::ofMonth(row.field(s("WR_YEAR")).asInt(), row.field(s("WR_MON")).asInt());
}

void setSalaryPeriod(TDM_WORKERS &workers, const SalaryPeriod &period)
{
    workers.RatbFromDate = period.from;
    workers.RatbToDate = period.to;
    // Counts the days of the month in which the period starts: a week from 29 April to 5 May gives
    // 30. An invalid first day gives 0, which monthlyDailyWage treats as no divisor.
    workers.PeriodMonthDays = period.from.isValid() ? period.from.daysInMonth() : 0;
}

RowStart startSalaryRow(TDM_WORKERS &workers, qint64 number, const SalaryPeriod &period)
{
    requireSalaryRight(workers);
    if (!period.isValid())
        throw Platform::RuleError(s("الرجاء إدخال قيمة صحيحة"));
    // Set before the employee is checked, so the data module keeps this period even when no row is
    // started.
    setSalaryPeriod(workers, period);
    if (!workers.TWORKER.isActive())
        workers.TWORKER.open();
    if (number <= 0)
        return RowStart::Unknown;
    if (!workers.TWORKER.locate(s("W_NUM"), number)) {
        // An employee added since the list was read.
        workers.TWORKER.requery();
        if (!workers.TWORKER.locate(s("W_NUM"), number))
            return RowStart::Unknown;
    }
    // Asked before isactive_worker, which may offer to re-activate the employee; someone whose
    // service was settled is turned away without that offer.
    const QHash<qint64, QDate> ended =
        servicesEndedBefore(workers.connection(), period.from, number);
    if (ended.contains(number)) {
        Platform::MessageService::Message message;
        message.text = s("الموظف ") + QString::number(number) + QLatin1Char(' ')
            + workers.TWORKER.field(s("W_NAME")).asString() + s(" : ")
            + serviceEndedReason(ended.value(number)) + QLatin1Char('\n') + serviceEndedRemedy();
        message.title = s("تنبيه");
        message.icon = Platform::MessageService::Icon::Stop;
        Platform::messages().ask(message);
        return RowStart::ServiceEnded;
    }
    if (!workers.isactive_worker(QString::number(number)))
        return RowStart::Inactive;
    if (hasRow(workers, number, period.year, period.month)) {
        Platform::MessageService::Message message;
        message.text = s("تكرار .. الرقم مسجل");
        message.title = s("تنبيه");
        message.icon = Platform::MessageService::Icon::Stop;
        Platform::messages().ask(message);
        return RowStart::Duplicate;
    }
    if (!workers.check_taeen(QString::number(number), period.to))
        return RowStart::BeforeHire;
    const double rate = salaryRowRate(workers, period.to);
    // Written as a negated comparison so that a rate that is not a number is refused along with
    // zero and negative ones.
    if (!(rate > 0))
        return RowStart::NoRate;
    // The checks and questions above work on the same data module and may leave TWORKER elsewhere,
    // while the new row is filled from its current employee.
    workers.TWORKER.locate(s("W_NUM"), number);
    Platform::Dataset &row = workers.TWRATB;
    if (!row.isActive())
        row.open();
    // Unsaved changes to another salary row are dropped here, but only once every check has
    // passed; a refused start leaves them alone.
    if (row.isEditing())
        row.cancel();
    row.append();
    DatasetSalaryValues values(workers);
    copyEmployee(values, period, rate);
    monthlyDailyWage(workers, values);
    values.setValue("WR_JAZAM", values.employeeFloat("W_KhasmTabt"));
    return RowStart::Started;
}

double calculateSalaryRow(TDM_WORKERS &workers, Calculation calculation)
{
    return calculateSalaryRow(workers, calculation, rowPeriod(workers));
}

double calculateSalaryRow(TDM_WORKERS &workers, Calculation calculation,
                          const SalaryPeriod &period)
{
    Platform::Dataset &row = workers.TWRATB;
    // A row already being edited is not checked for entry marks here; saveSalaryRow checks them
    // before anything is posted.
    if (!row.isEditing()) {
        requireUnposted(row);
        row.edit();
    }
    setSalaryPeriod(workers, period);
    if (!workers.TWORKER.isActive())
        workers.TWORKER.open();
    if (!locateEmployee(workers, row.field(s("WR_NUM")).asLongLong()))
        throw Platform::RuleError(s("رقم الموظف غير مسجل"));

    DatasetSalaryValues values(workers);
    return calculateValues(workers, values, calculation);
}

void totalsKeepingTax(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    if (!row.isEditing())
        row.edit();
    auto sum = [&row](std::initializer_list<const char *> names, bool twins) {
        double total = 0;
        for (const char *name : names)
            total += row.field(twins ? s(name) + QLatin1Char('2') : s(name)).asFloat();
        return total;
    };
    // The first pass handles the local amounts, the second the same names with a 2 appended. Only
    // the net pay is rounded: additions of 3200 less deductions of 150.4 are stored as they are
    // and give a local net of 3050, while the second currency keeps two decimals.
    for (bool twins : {false, true}) {
        const double additions = sum({"WR_BASAM", "WR_BADAM", "WR_MAKAM", "WR_LATAM",
                                      "WR_OVTAM", "wr_others"}, twins);
        const double deductions = sum({"WR_JAZAM", "WR_SALAM", "WR_GARAM", "WR_TAXAM",
                                       "WR_ABSAM", "wr_healthpay", "WR_UnPHolAm"}, twins);
        row.field(s(twins ? "WR_ADDTOT2" : "WR_ADDTOT")).setValue(additions);
        row.field(s(twins ? "WR_MINTOT2" : "WR_MINTOT")).setValue(deductions);
        row.field(s(twins ? "WR_PAYAM2" : "WR_PAYAM"))
            .setValue(Platform::roundTo(additions - deductions, twins ? 2 : 0));
    }
}

void saveSalaryRow(TDM_WORKERS &workers, bool keepTypedTax)
{
    requireSalaryRight(workers);
    Platform::Dataset &row = workers.TWRATB;
    if (!row.isEditing())
        return;
    requireUnposted(row);
    // Loan messages are held from before the post and shown after the commit, so no window waits
    // on the user while the transaction is open. An exception on the way skips both the commit and
    // the messages.
    HeldLoanMessages loanMessages;
    Core::DatasetTransaction tx(workers.connection(), {&row, &workers.WQard});
    if (keepTypedTax)
        totalsKeepingTax(workers);
    else
        WratbTotals(workers);
    saveRow(workers);
    tx.commit();
    loanMessages.show();
}

void deleteSalaryRow(TDM_WORKERS &workers)
{
    requireSalaryRight(workers);
    Platform::Dataset &row = workers.TWRATB;
    if (!row.isActive() || row.isEmpty())
        return;
    // The marks are read from the table as well as from the dataset, because an entry may have
    // been made after the row was loaded. A mark found in either place blocks the deletion.
    const QVariant stored = workers.connection().scalar(
        s("SELECT COALESCE(WR_RCRD1, 0) + COALESCE(WR_RCRD2, 0) FROM WRATB WHERE WR_SERNO = :k"),
        {{s("k"), row.currentKey()}});
    if (stored.toLongLong() > 0 || row.field(s("WR_RCRD1")).asLongLong() > 0
        || row.field(s("WR_RCRD2")).asLongLong() > 0)
        throw Platform::RuleError(s("لا يمكن حذف الراتب قبل حذف القيود المحاسبية"));
    HeldLoanMessages loanMessages;
    Core::DatasetTransaction tx(workers.connection(), {&row, &workers.WQard});
    row.deleteRecord();
    tx.commit();
    loanMessages.show();
}

SalaryRun calculateAllSalaries(TDM_WORKERS &workers, const SalaryPeriod &period, qint64 project,
                               int salaryType, double rate,
                               const std::function<void(int, int)> &progress)
{
    requireSalaryRight(workers);
    if (!period.isValid())
        throw Platform::RuleError(s("الرجاء إدخال قيمة صحيحة"));
    if (!(rate > 0))
        throw Platform::RuleError(s("خطأ : لا يوجد سعر لعملة ضريبة الدخل في هذا الراتب، "
                                    "لا يمكن احتسابه"));
    Platform::Connection &db = workers.connection();
    SalaryRun run;

    // Those who already have a row of the year and WR_MON.
    QSet<qint64> withRow;
    {
        Platform::Statement rows(db, s("SELECT WR_NUM FROM WRATB WHERE WR_YEAR = :y "
                                       "AND WR_MON = :m"));
        rows.bind({{s("y"), period.year}, {s("m"), period.month}});
        while (rows.next())
            withRow.insert(rows.value(0).toLongLong());
    }
    // Called without an employee number, so one query covers everybody instead of one per
    // employee.
    const QHash<qint64, QDate> ended = servicesEndedBefore(db, period.from);
    // The active employees, of the project and salary type when one is chosen.
    QString employees = s("FROM WORKER WHERE W_Flag = 1");
    // The same condition text and parameters serve the count and the list below, so the progress
    // total matches the employees visited. Zero for project or salary type adds no condition.
    Platform::Params choice;
    if (project != 0) {
        employees += s(" AND W_WRKPL = :p");
        choice.set(s("p"), project);
    }
    if (salaryType != 0) {
        employees += s(" AND W_RATBTP = :t");
        choice.set(s("t"), salaryType);
    }
    // The number of employees only tells the progress.
    const int total =
        progress ? db.scalar(s("SELECT COUNT(*) ") + employees, choice).toInt() : 0;

    const HeldTaxSettings taxSettings(db);
    Platform::Dataset &rows = workers.TWRATB;
    if (rows.isEditing())
        rows.cancel();
    Core::DatasetTransaction tx(db, {&rows, &workers.WQard});
    setSalaryPeriod(workers, period);
    // Every employee's sources read once; a file without the indexes they are read through is
    // read employee by employee.
    std::optional<PeriodSources> sources;
    try {
        sources.emplace(workers, period.from, period.to, period.year, period.month, rate);
    } catch (const Platform::DatabaseError &) {
        sources.reset();
    }
    // Each new row as plain values, with the rules TWRATB applies (twins, totals, the post's
    // user), written by one kept insert; the loans the rows deduct from re-balanced at the end.
    PlainSalaryValues row(db);
    QList<qint64> loans;
    Platform::Statement list(db, s("SELECT ") + PlainSalaryValues::employeeColumns() + s(" ")
                                     + employees + s(" ORDER BY W_NUM"));
    list.bind(choice);
    int done = 0;
    while (list.next()) {
        row.setEmployee(list, 0);
        const qint64 number = row.employeeLongLong("W_NUM");
        // Comes before the check for an existing row, so a settled employee is listed with the
        // reason even if the period already has a row for him.
        if (ended.contains(number)) {
            run.serviceEnded.append(QString::number(number) + QLatin1Char(' ')
                                    + row.employeeValue("W_NAME").toString() + s(" : ")
                                    + serviceEndedReason(ended.value(number)));
        } else if (withRow.contains(number)) {
            ++run.skipped;
        } else if (period.rowClass == 1 && row.employeeInt("W_RATBTP") == 1) {
            // A monthly employee in a weekly run raises both counters, as monthlyLeftOut is a part
            // of skipped and not an addition to it.
            ++run.skipped;
            ++run.monthlyLeftOut;
        } else {
            try {
                copyEmployee(row, period, rate);
                row.setAmount("WR_JAZAM", row.employeeFloat("W_KhasmTabt"));
                calculateValues(workers, row, Calculation::AllEmployees);
                stampSalaryRow(workers, row);
                const qint64 loan = row.asLongLong("WR_QardNo");
                row.insert();
                // Reached only after the insert, so a refused row does not put its loan on the
                // list. Several rows on one loan lead to a single re-balancing.
                if (loan > 0 && !loans.contains(loan))
                    loans.append(loan);
                ++run.made;
            } catch (const Platform::AppError &error) {
                // The half-filled row is discarded so that none of its amounts reach the next
                // employee. Errors other than AppError leave the loop and the commit is not
                // reached.
                row.reset();
                const QString why =
                    error.userMessage().isEmpty() ? error.detail() : error.userMessage();
                run.refused.append(QString::number(number) + QLatin1Char(' ')
                                   + row.employeeValue("W_NAME").toString() + s(" : ") + why);
            }
        }
        ++done;
        if (progress)
            progress(done, total);
    }
    // Done before the commit, so the new rows and the loan balances they change are stored
    // together.
    rebalanceLoans(db, loans);
    tx.commit();
    // A loan that is being edited is left as it is, since reading the dataset again would disturb
    // the edit.
    if (workers.WQard.isActive() && !workers.WQard.isEditing())
        workers.WQard.requery();
    if (rows.isActive())
        rows.requery();
    return run;
}

} // namespace Payroll
