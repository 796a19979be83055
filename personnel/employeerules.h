#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Personnel {

// The rules of the employee file (table WORKER) beyond what a dataset does by itself: the
// working schedule, the proposed daily wage and the age, the checks a save must pass, the
// service periods (wsotpdt) kept as status and hire date change, the leave balances every
// employee has, and what stops an employee from being deleted. The personnel data module runs
// them from the employee table's events; the employee window asks them before it saves, to put
// the focus where the refusal points. Works on the company connection it is given.
//
//     Personnel::EmployeeRules rules(DM_WORKERS->connection());
//     if (const auto refusal = rules.saveRefusal(DM_WORKERS->TWORKER))
//         focusField(refusal->field);
//
// Amounts of the employee file (w_salary, W_RATBDY, W_RATBMN) are in his salary currency
// w_curcode: the local currency (1) or the income-tax currency WTAX2.cur_code, the payroll's
// only second currency.
class EmployeeRules
{
public:
    // The working time of a day's schedule as a time of day and as hours.
    struct Schedule
    {
        QTime workTime;
        double hours = 0;
    };

    // Why a save is refused: the message and the column whose control takes the focus.
    struct Refusal
    {
        QString message;
        QString field;
    };

    // An employee's status and hire date, as stored before a save or as being saved.
    struct Service
    {
        int status = 1;   // 1 at work, 2 stopped
        QDate hireDate;
    };

    explicit EmployeeRules(Platform::Connection &connection);

    // The working time from the start and end of the working day: end after start gives the
    // span; an end before the start is an overnight schedule (24 hours minus the gap); equal
    // times give 23:59 and 24 hours. Seconds are dropped.
    static Schedule scheduleOf(const QTime &start, const QTime &end);

    // The daily wage proposed for a monthly salary: salary / days, unrounded; nothing when the
    // month has no working days.
    static std::optional<double> proposedDailyWage(double salary, int workDaysPerMonth);

    // The age shown and stored for a birth date: the calendar year of `today` minus the year of
    // birth (a birthday later in the year does not lower it); 0 without a birth date.
    static int ageOn(const QDate &birth, const QDate &today);

    // The first check the employee row being saved fails, in this order: an empty number
    // ("يجب تسجيل الرقم"), a number another employee has ("تكرار .. الرقم مسجل") or, for a
    // saved employee, a changed number; a monthly salary of 0 or empty for salary type 1; a
    // daily wage of 0 or empty; a daily wage above the monthly salary for type 1; no working
    // time; a salary currency that is neither the local nor the income-tax currency (the
    // message ends with taxCurrencyPlace); a rent or house exemption above the ceiling of
    // WTAX2. Nothing when
    // the row may be saved. A new employee whose number is a main account of the chart is
    // refused first after the number checks (mainAccountRefusal).
    std::optional<Refusal> saveRefusal(Platform::Dataset &employee) const;

    // Whether an employee other than the row `ownKey` (WORKER rowid, 0 for none) has `number`.
    bool numberTaken(qint64 number, qint64 ownKey = 0) const;

    // The status and hire date stored for the row `key`; nothing for a row not stored yet.
    std::optional<Service> storedService(qint64 key) const;

    // Keeps the service periods of employee `number` when a save changes his service from
    // `before` (nothing for a new employee) to `after`; `today` is the date of the change:
    // - a changed hire date moves the period that started on the old date to the new one,
    //   except when a stopped employee is put back at work (that period keeps its dates);
    // - an employee at work has a period starting on his hire date (appended when missing,
    //   open);
    // - an employee who becomes stopped (or is saved stopped when new) has that period, and it
    //   ends `today`.
    // Nothing is written without a hire date. Throws DatabaseError.
    void keepServicePeriods(qint64 number, const std::optional<Service> &before,
                            const Service &after, const QDate &today);

    // Adds, for employee `number`, a leave-balance row (worker_holday, allowed and used days
    // 0) for every leave type he has none of. Returns the rows added. Throws DatabaseError.
    int addMissingLeaveBalances(qint64 number);

    // The message refusing to delete employee `number` while rows of the salary, attendance,
    // leave, end-of-service, qualification, assignment, exit-permission, training, penalty,
    // reward, experience, advance or loan tables refer to him: "لا يمكن الحذف" and, a line
    // each, the count and the table's label. Empty when he may be deleted. One query.
    QString deleteRefusal(qint64 number) const;

    // Deletes what goes with a deleted employee: his leave balances, leave records and service
    // periods. Throws DatabaseError.
    void removeDependentRows(qint64 number);

    // The name of the account numbered `number` in the chart of accounts; nothing when there
    // is none.
    std::optional<QString> accountName(qint64 number) const;
    // Whether the chart of accounts has accounts but none numbered `number`.
    bool accountMissing(qint64 number) const;
    // The warning given after an employee without an account of his own is saved: that he is not
    // in the chart yet, and where his account is opened (the accounting program's account card,
    // by his number, under the employees' group account when one is known).
    QString accountMissingWarning(qint64 number) const;

    // The group account the employees' own accounts are kept under: the parent of most of the
    // accounts of the employees already in the file, else the ready chart's group "ذمم
    // الموظفين"; nothing when neither is found.
    std::optional<qint64> employeesGroup() const;
    // The message refusing `number` for a new employee because it is a main account of the chart
    // (one other accounts follow, as 1 "الأصول"): an employee's number is his own account, kept
    // under the employees' group account (employeesGroup), and new numbers free for him there
    // ("أرقام جديدة متاحة": the next three after the group's last account that neither an
    // account nor an employee has). Nothing when `number` is no main account.
    std::optional<QString> mainAccountRefusal(qint64 number) const;

    // The payroll settings row (ratbconst) when it has a positive number of working days a
    // month; nothing otherwise.
    struct Settings
    {
        int daysPerMonth = 0;
        int daysPerYear = 0;
        QTime workTime;
        QTime dayStart;
        QTime dayEnd;
    };
    std::optional<Settings> payrollSettings() const;

    // The income-tax currency (WTAX2.cur_code), 1 when none is set.
    int taxCurrency() const;
    // The line a refusal of a salary currency ends with: the income-tax currency set now, by
    // name, and where it is set (the payroll options' tax page).
    QString taxCurrencyPlace() const;

    // A whole employee number typed as text; text that is no number counts as 0.
    static qint64 numberFromText(const QString &text);

private:
    Platform::Connection &m_connection;
};

} // namespace Personnel
