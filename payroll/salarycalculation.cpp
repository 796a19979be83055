#include "salarycalculation.h"

#include "incometax.h"
#include "loans.h"
#include "salaryrow.h"

#include "core/datasettransaction.h"
#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"
#include "platform/messageservice.h"
#include "platform/rounding.h"

#include <QSet>

#include <optional>
#include <utility>
#include <vector>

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

void requireSalaryRight(TDM_WORKERS &workers)
{
    Personnel::PersonnelRights::read(workers.dm1f()).requireRight(s("Rates"));
}

void requireUnposted(Platform::Dataset &row)
{
    if (row.field(s("WR_RCRD1")).asLongLong() > 0 || row.field(s("WR_RCRD2")).asLongLong() > 0)
        throw Platform::RuleError(s("لا يمكن تعديل راتب عليه قيود محاسبية"));
}

bool hasRow(TDM_WORKERS &workers, qint64 number, int year, int month, qint64 except = -1)
{
    return workers.connection()
        .scalar(s("SELECT 1 FROM WRATB WHERE WR_NUM = :n AND WR_MON = :m AND WR_YEAR = :y "
                  "AND WR_SERNO <> :k"),
                {{s("n"), number}, {s("m"), month}, {s("y"), year}, {s("k"), except}})
        .isValid();
}

// The employee file's values that a new row copies (TWORKER on the employee).
void copyEmployee(TDM_WORKERS &workers, const SalaryPeriod &period, double rate)
{
    Platform::Dataset &row = workers.TWRATB;
    Platform::Dataset &employee = workers.TWORKER;
    auto from = [&employee](const char *name) { return employee.field(s(name)).value(); };
    row.field(s("WR_NUM")).setValue(from("W_NUM"));
    row.field(s("WR_YEAR")).setValue(period.year);
    row.field(s("WR_MON")).setValue(period.month);
    row.field(s("WR_Class")).setValue(period.rowClass);
    if (period.rowClass == 1) {
        row.field(s("WR_BgDate")).setValue(period.from);
        row.field(s("WR_UpDate")).setValue(period.to);
    }
    row.field(s("wr_CurPrice")).setValue(rate);
    row.field(s("Wr_NAME")).setValue(from("W_NAME"));
    row.field(s("WR_RATBTYP")).setValue(from("W_RATBTP"));
    row.field(s("wr_curcode")).setValue(employee.field(s("w_curcode")).isNull()
                                            ? QVariant(1)
                                            : from("w_curcode"));
    row.field(s("WR_IncTax")).setValue(employee.field(s("W_INTAX")).asBool());
    row.field(s("WR_RATBDAY")).setValue(employee.field(s("W_RATBDY")).asFloat());
    row.field(s("WR_RATBDAY2")).setValue(employee.field(s("W_RATBDY2")).asFloat());
}

// The daily wages of a monthly employee: his salary over the month's work days.
void monthlyDailyWage(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    Platform::Dataset &employee = workers.TWORKER;
    if (employee.field(s("W_RATBTP")).asInt() != 1)
        return;
    const int divisor =
        workers.MonthWorkDays >= 1 ? workers.MonthWorkDays : workers.PeriodMonthDays;
    if (divisor < 1)
        return;
    // The salary is in the employee's currency: a second-currency employee's daily wage is in
    // that currency, its local value at the row's rate.
    const double daily = Platform::roundTo(employee.field(s("w_salary")).asFloat() / divisor, 2);
    const bool second = !employee.field(s("w_curcode")).isNull()
        && employee.field(s("w_curcode")).asInt() != 1;
    const double rate = row.field(s("wr_CurPrice")).asFloat();
    row.field(s("WR_RATBDAY")).setValue(second ? Platform::roundTo(daily * rate, 2) : daily);
    row.field(s("WR_RATBDAY2"))
        .setValue(second ? daily : (rate > 0 ? Platform::roundTo(daily / rate, 2) : 0.0));
}

// The basic amount of a row whose basic is still 0 (all employees): by salary type from the
// employee file and WR_DAYS, paid leave at the daily wage for non-monthly types.
void fallbackBasicAmount(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    Platform::Dataset &employee = workers.TWORKER;
    if (row.field(s("WR_BASAM")).asFloat() != 0 || row.field(s("WR_BASAM2")).asFloat() != 0)
        return;
    const int days = row.field(s("WR_DAYS")).asInt();
    const int type = employee.field(s("W_RATBTP")).asInt();
    double amount = 0;
    if (type == 1)
        amount = employee.field(s("w_salary")).asFloat();
    else if (type == 2)
        amount = employee.field(s("W_RATBDY")).asFloat() * days;
    else if (type == 3)
        amount = employee.field(s("W_RATBMN")).asFloat() * days;
    const int paidLeave = row.field(s("WR_HPDAYS")).asInt();
    if (type != 1 && paidLeave > 0)
        amount += paidLeave * employee.field(s("W_RATBDY")).asFloat();
    const double rate = row.field(s("wr_CurPrice")).asFloat();
    const bool second = !employee.field(s("w_curcode")).isNull()
        && employee.field(s("w_curcode")).asInt() != 1;
    if (second) {
        row.field(s("WR_BASAM")).setValue(Platform::roundTo(amount * rate, 2));
        row.field(s("WR_BASAM2")).setValue(amount);
    } else {
        row.field(s("WR_BASAM")).setValue(amount);
    }
}

void saveRow(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    const qint64 self = row.state() == Platform::DatasetState::Insert ? -1 : row.currentKey();
    if (hasRow(workers, row.field(s("WR_NUM")).asLongLong(), row.field(s("WR_YEAR")).asInt(),
               row.field(s("WR_MON")).asInt(), self))
        throw Platform::RuleError(s("تكرار .. الرقم مسجل"));
    row.post();
}

// For a run over many employees: the salary rows' fields that are not stored (currency name,
// account balance, the salary type as text) are left empty while the run lasts, their lists
// closed and the type not worked out at every value the run sets; the employee file is put on
// each employee in turn (under its own filter when that shows him, else alone). All come back
// as they were, and the salary rows are read again to show them.
class RunLookups
{
public:
    explicit RunLookups(TDM_WORKERS &workers)
        : m_workers(workers)
        , m_filter(workers.TWORKER.filter())
        , m_currencies(workers.TCurType.isActive())
        , m_chart(workers.TFacmast.isActive())
        , m_calculated(std::exchange(workers.TWRATB.onCalcFields, {}))
    {
        workers.TCurType.close();
        workers.TFacmast.close();
    }
    ~RunLookups()
    {
        m_workers.TWRATB.onCalcFields = m_calculated;
        try {
            m_workers.TWORKER.params().set(s("RunEmployee"), QVariant());
            m_workers.TWORKER.setFilter(m_filter);
            if (m_currencies)
                m_workers.TCurType.open();
            if (m_chart)
                m_workers.TFacmast.open();
            if (m_workers.TWRATB.isActive() && !m_workers.TWRATB.isEditing())
                m_workers.TWRATB.requery();
        } catch (const Platform::AppError &) {
        }
    }
    RunLookups(const RunLookups &) = delete;
    RunLookups &operator=(const RunLookups &) = delete;

    // Puts the employee file on `number`.
    bool employee(qint64 number)
    {
        Platform::Dataset &employees = m_workers.TWORKER;
        const QString only = s("W_NUM = :RunEmployee");
        if (employees.filter() != only && locateEmployee(m_workers, number))
            return true;
        employees.setParam(s("RunEmployee"), number);
        if (employees.filter() != only)
            employees.setFilter(only);
        else
            employees.requery();
        return employees.locate(s("W_NUM"), number);
    }

private:
    TDM_WORKERS &m_workers;
    QString m_filter;
    bool m_currencies;
    bool m_chart;
    Platform::Dataset::Event m_calculated;
};

} // namespace

SalaryPeriod SalaryPeriod::ofMonth(int year, int month)
{
    SalaryPeriod period;
    period.year = year;
    period.month = month;
    period.from = QDate(year, month, 1);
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
    period.year = period.to.year();
    period.month = period.to.weekNumber();
    return period;
}

SalaryPeriod SalaryPeriod::startingOn(const QDate &firstDay, int rowClass)
{
    if (rowClass == 1)
        return ofWeek(firstDay);
    SalaryPeriod period = ofMonth(firstDay.year(), firstDay.month());
    period.from = firstDay;
    return period;
}

SalaryPeriod rowPeriod(TDM_WORKERS &workers)
{
    Platform::Dataset &row = workers.TWRATB;
    if (row.field(s("WR_Class")).asInt() == 1) {
        SalaryPeriod period = SalaryPeriod::ofWeek(row.field(s("WR_BgDate")).asDate());
        if (row.field(s("WR_UpDate")).asDate().isValid())
            period.to = row.field(s("WR_UpDate")).asDate();
        return period;
    }
    return SalaryPeriod::ofMonth(row.field(s("WR_YEAR")).asInt(), row.field(s("WR_MON")).asInt());
}

void setSalaryPeriod(TDM_WORKERS &workers, const SalaryPeriod &period)
{
    workers.RatbFromDate = period.from;
    workers.RatbToDate = period.to;
    workers.PeriodMonthDays = period.from.isValid() ? period.from.daysInMonth() : 0;
}

RowStart startSalaryRow(TDM_WORKERS &workers, qint64 number, const SalaryPeriod &period)
{
    requireSalaryRight(workers);
    if (!period.isValid())
        throw Platform::RuleError(s("الرجاء إدخال قيمة صحيحة"));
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
    if (!(rate > 0))
        return RowStart::NoRate;
    workers.TWORKER.locate(s("W_NUM"), number);
    Platform::Dataset &row = workers.TWRATB;
    if (!row.isActive())
        row.open();
    if (row.isEditing())
        row.cancel();
    row.append();
    copyEmployee(workers, period, rate);
    monthlyDailyWage(workers);
    row.field(s("WR_JAZAM")).setValue(workers.TWORKER.field(s("W_KhasmTabt")).asFloat());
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
    if (!row.isEditing()) {
        requireUnposted(row);
        row.edit();
    }
    setSalaryPeriod(workers, period);
    if (!workers.TWORKER.isActive())
        workers.TWORKER.open();
    if (!locateEmployee(workers, row.field(s("WR_NUM")).asLongLong()))
        throw Platform::RuleError(s("رقم الموظف غير مسجل"));

    for (const char *name : ComputedAmounts)
        row.field(s(name)).setValue(0);
    row.field(s("WR_QardNo")).setValue(QVariant());
    row.field(s("WR_JAZAM")).setValue(workers.TWORKER.field(s("W_KhasmTabt")).asFloat());

    // The all-employees run takes the basic amount before the days are known (its fall-back
    // completes it); the one-employee window after them.
    if (calculation == Calculation::AllEmployees)
        CalcWRatbBasAmount(workers);
    CalcHPDays(workers);
    applyPenalty(workers, calculation);
    applyReward(workers, calculation);
    const double loanBalance = applyLoanInstalment(workers, calculation);
    applyEmployeeAccount(workers, calculation);
    const AttendanceSums sums = attendanceSums(workers);
    applyAttendanceSums(workers, sums);
    applySalaryDays(workers, sums);
    applyHireDate(workers, calculation);
    applyHealthInsurance(workers);
    applyAllowances(workers, sums);
    if (calculation == Calculation::OneEmployee)
        CalcWRatbBasAmount(workers);
    else
        fallbackBasicAmount(workers);
    WratbTotals(workers);
    return loanBalance;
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
    Core::DatasetTransaction tx(workers.connection(), {&row, &workers.WQard});
    if (keepTypedTax)
        totalsKeepingTax(workers);
    else
        WratbTotals(workers);
    saveRow(workers);
    tx.commit();
}

void deleteSalaryRow(TDM_WORKERS &workers)
{
    requireSalaryRight(workers);
    Platform::Dataset &row = workers.TWRATB;
    if (!row.isActive() || row.isEmpty())
        return;
    const QVariant stored = workers.connection().scalar(
        s("SELECT COALESCE(WR_RCRD1, 0) + COALESCE(WR_RCRD2, 0) FROM WRATB WHERE WR_SERNO = :k"),
        {{s("k"), row.currentKey()}});
    if (stored.toLongLong() > 0 || row.field(s("WR_RCRD1")).asLongLong() > 0
        || row.field(s("WR_RCRD2")).asLongLong() > 0)
        throw Platform::RuleError(s("لا يمكن حذف الراتب قبل حذف القيود المحاسبية"));
    Core::DatasetTransaction tx(workers.connection(), {&row, &workers.WQard});
    row.deleteRecord();
    tx.commit();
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

    // The employees of the run and those who already have a row, read once.
    struct Candidate
    {
        qint64 number;
        QString name;
        int type;
    };
    std::vector<Candidate> candidates;
    {
        Platform::Statement list(db, s("SELECT W_NUM, W_NAME, W_RATBTP FROM WORKER "
                                       "WHERE W_Flag = 1 AND (W_WRKPL = :p OR :p = 0) "
                                       "AND (W_RATBTP = :t OR :t = 0) ORDER BY W_NUM"));
        list.bind({{s("p"), project}, {s("t"), salaryType}});
        while (list.next())
            candidates.push_back({list.value(0).toLongLong(), list.value(1).toString(),
                                  list.value(2).toInt()});
    }
    QSet<qint64> withRow;
    {
        Platform::Statement rows(db, s("SELECT WR_NUM FROM WRATB WHERE WR_YEAR = :y "
                                       "AND WR_MON = :m"));
        rows.bind({{s("y"), period.year}, {s("m"), period.month}});
        while (rows.next())
            withRow.insert(rows.value(0).toLongLong());
    }

    LoanMessages quiet(false);
    const SalaryRightChecked rightChecked;   // checked above
    const HeldTaxSettings taxSettings(db);
    Platform::Dataset &row = workers.TWRATB;
    if (!row.isActive())
        row.open();
    if (!workers.TWORKER.isActive())
        workers.TWORKER.open();
    if (row.isEditing())
        row.cancel();
    RunLookups lookups(workers);
    Core::DatasetTransaction tx(db, {&row, &workers.WQard});
    // Every employee's sources read once; a file without the indexes they are read through is
    // read employee by employee.
    std::optional<PeriodSources> sources;
    try {
        sources.emplace(workers, period.from, period.to, period.year, period.month);
    } catch (const Platform::DatabaseError &) {
        sources.reset();
    }
    int done = 0;
    for (const Candidate &candidate : candidates) {
        if (withRow.contains(candidate.number) || (period.rowClass == 1 && candidate.type == 1)) {
            ++run.skipped;
        } else {
            try {
                Core::DatasetTransaction one(db, {&row, &workers.WQard});
                setSalaryPeriod(workers, period);
                lookups.employee(candidate.number);
                row.append();
                copyEmployee(workers, period, rate);
                row.field(s("WR_JAZAM"))
                    .setValue(workers.TWORKER.field(s("W_KhasmTabt")).asFloat());
                calculateSalaryRow(workers, Calculation::AllEmployees, period);
                row.post();
                one.commit();
                ++run.made;
            } catch (const Platform::AppError &error) {
                if (row.isEditing())
                    row.cancel();
                const QString why =
                    error.userMessage().isEmpty() ? error.detail() : error.userMessage();
                run.refused.append(QString::number(candidate.number) + QLatin1Char(' ')
                                   + candidate.name + s(" : ") + why);
            }
        }
        ++done;
        if (progress)
            progress(done, int(candidates.size()));
    }
    tx.commit();
    return run;
}

} // namespace Payroll
