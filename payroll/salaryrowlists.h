#pragma once

#include "platform/dataset.h"

#include <QDate>

class TDM_WORKERS;

namespace Payroll {

// The three lists under the one-employee salary row, read by their own queries for the row's
// employee and period: the attendance sums (Qworkdays_in_month: days, overtime and absence
// hours, overtime, absence and allowance amounts), the attendance days with an absence amount
// ("أيام الدوام غير الكاملة", Qworker_alldays_in_month) and the paid-leave records starting in
// the period ("أيام الإجازات المدفوعة", QPHDays). They only show what the calculation used; the
// calculation reads its sources itself.
class SalaryRowLists
{
public:
    explicit SalaryRowLists(TDM_WORKERS &workers);

    // Reads the three lists for `employee` from `from` to `to` (both included); an employee of 0
    // or an invalid period empties them.
    void show(qint64 employee, const QDate &from, const QDate &to);

    Platform::Dataset Qworkdays_in_month;
    Platform::Dataset Qworker_alldays_in_month;
    Platform::Dataset QPHDays;
};

} // namespace Payroll
