/*
 * Changes an employee's wage from a given day on, in the employee file and in the attendance rows
 * from that day. Days already covered by a calculated salary row are closed: changeSalary asks
 * lastCalculatedDate for the last of them and refuses any date up to it. Where no salary row
 * exists, that date is derived from the first attendance day through firstUncalculatedDay. The
 * employee file and the attendance rows change in one transaction.
 */
#include "salarychange.h"

#include "core/datasettransaction.h"
#include "personnel/personnelrights.h"
#include "personnel/tdm_workers.h"
#include "platform/connection.h"
#include "platform/errors.h"

#include <vector>

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Takes the later of two dates: the end of the newest monthly row's month and the latest last day
// of a weekly row. A monthly row of February 2024 gives 29 February, and a weekly one ending on 3
// March moves it to 3 March.
QDate lastCalculatedDate(TDM_WORKERS &workers, qint64 number)
{
    Platform::Connection &db = workers.connection();
    QDate last;
    Platform::Statement monthly(db, s("SELECT WR_YEAR, WR_MON FROM WRATB WHERE WR_NUM = :n "
                                      "AND COALESCE(WR_Class, 0) = 0 "
                                      "ORDER BY WR_YEAR DESC, WR_MON DESC LIMIT 1"));
    monthly.bind({{s("n"), number}});
    if (monthly.next()) {
        const QDate first(monthly.value(0).toInt(), monthly.value(1).toInt(), 1);
        if (first.isValid())
            last = first.addMonths(1).addDays(-1);
    }
    const QDate weekly = db.scalar(s("SELECT MAX(WR_UpDate) FROM WRATB WHERE WR_NUM = :n "
                                     "AND WR_Class = 1"),
                                   {{s("n"), number}})
                             .toDate();
    if (weekly.isValid() && (!last.isValid() || weekly > last))
        last = weekly;
    if (last.isValid())
        return last;
    // Without salary rows, a first attendance on 5 March gives 4 March, so a change from 5 March
    // is accepted. With no attendance either, the result is an invalid date.
    const QDate first = firstUncalculatedDay(workers, number, QDate());
    return first.isValid() ? first.addDays(-1) : QDate();
}

// Looks at attendance only, not at salary rows, so the caller supplies the last covered day. An
// invalid `after` sets :all to 1, which lifts the lower bound and makes the 1900 date irrelevant.
// No matching day gives an invalid date.
QDate firstUncalculatedDay(TDM_WORKERS &workers, qint64 number, const QDate &after)
{
    return workers.connection()
        .scalar(s("SELECT MIN(WD_DATE) FROM WDAWAM WHERE WD_NUM = :n "
                  "AND (WD_DATE >= :next OR :all = 1)"),
                {{s("n"), number},
                 {s("next"), after.isValid() ? after.addDays(1) : QDate(1900, 1, 1)},
                 {s("all"), after.isValid() ? 0 : 1}})
        .toDate();
}

int changeSalary(TDM_WORKERS &workers, const SalaryChange &change)
{
    Personnel::PersonnelRights::read(workers.dm1f()).requireRight(s("ratbchange"));
    Platform::Connection &db = workers.connection();
    Platform::Dataset &employee = workers.TWORKER;
    Platform::Dataset &days = workers.TWDAWAM;
    if (!employee.isActive())
        employee.open();
    if (!employee.locate(s("W_NUM"), change.number))
        throw Platform::RuleError(s("رقم الموطف غير مسجل"));
    if (employee.field(s("W_RATBTP")).asInt() == 1 && change.dailyWage > change.monthlySalary)
        throw Platform::RuleError(s("لا يجوز أن يكون الراتب اليومي أكبر من الراتب الشهري"));
    if (!change.from.isValid())
        throw Platform::RuleError(s("يجب تسجيل التاريخ"));
    // The last calculated day itself is refused too: after 31 March the earliest possible date is
    // 1 April.
    const QDate last = lastCalculatedDate(workers, change.number);
    if (last.isValid() && change.from <= last)
        throw Platform::RuleError(s("التاريخ أقل من اول تاريخ غير محتسب"));

    int changed = 0;
    Core::DatasetTransaction tx(db, {&employee, &days});
    std::vector<qint64> keys;
    {
        Platform::Statement list(db, s("SELECT WD_SerNo FROM WDAWAM WHERE WD_NUM = :n "
                                       "AND WD_DATE >= :d ORDER BY WD_DATE"));
        list.bind({{s("n"), change.number}, {s("d"), change.from}});
        while (list.next())
            keys.push_back(list.value(0).toLongLong());
    }
    // The keys are collected before the first edit, so an employee without attendance from that
    // day is refused with the file still unchanged.
    if (keys.empty())
        throw Platform::RuleError(s("لا يوجد دوام للتعديل"));
    employee.edit();
    employee.field(s("W_RATBDY")).setValue(change.dailyWage);
    employee.field(s("w_salary")).setValue(change.monthlySalary);
    employee.field(s("W_RATBTP")).setValue(change.salaryType);
    employee.post();
    if (!days.isActive())
        days.open();
    // A key that the attendance dataset cannot locate is passed over and not counted, so the
    // returned number may be lower than the number of keys.
    for (qint64 key : keys) {
        if (!days.locate(s("WD_SerNo"), key))
            continue;
        days.edit();
        // The day rule takes the wage from the employee file just changed.
        days.field(s("WD_RATBDY")).setValue(QVariant());
        days.post();
        ++changed;
    }
    tx.commit();
    return changed;
}

} // namespace Payroll
