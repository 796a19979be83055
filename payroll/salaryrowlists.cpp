/*
 * Fills three read-only views of one employee's period: attendance sums, days with an absence
 * amount, and paid leave. The constructor gives each dataset its fixed SQL, and show() then
 * closes, re-parameterises and reopens them together. The three queries share the parameter names
 * n, f and t, which is what lets show() treat them in one loop.
 */
#include "salaryrowlists.h"

#include "personnel/tdm_workers.h"

namespace Payroll {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Decimal hours of a stored time of day ("02:30:00" → 2.5) in SQL.
QString hours(const char *column)
{
    // The text must have two-digit hours and minutes at fixed places. Seconds are ignored, and a
    // missing time counts as 0 hours.
    return s("COALESCE(CAST(SUBSTR(%1, 1, 2) AS REAL) + CAST(SUBSTR(%1, 4, 2) AS REAL) / 60, 0)")
        .arg(s(column));
}

} // namespace

SalaryRowLists::SalaryRowLists(TDM_WORKERS &workers)
    : Qworkdays_in_month(&workers.connection())
    , Qworker_alldays_in_month(&workers.connection())
    , QPHDays(&workers.connection())
{
    Qworkdays_in_month.setObjectName(s("Qworkdays_in_month"));
    // An aggregate without GROUP BY returns one row even when no day matches: DaysCount is then 0
    // and the sums are null.
    Qworkdays_in_month.setSql(
        s("SELECT Count(WD_DATE) AS DaysCount, Sum(") + hours("WD_OVTMHR")
        + s(") AS OvtSum, Sum(") + hours("WD_ABSHR")
        + s(") AS AbsSum, Sum(WD_OTAM) AS OvtAmSum, Sum(WD_OTAM2) AS OvtAmSum2, "
            "Sum(WD_ABSAM) AS AbsAmSum, Sum(WD_ABSAM2) AS AbsAmSum2, "
            "Sum(WD_Badlat) AS BadlatAmSum, Sum(WD_Badlat2) AS Badlat2AmSum FROM WDAWAM "
            "WHERE WD_NUM = :n AND WD_DATE BETWEEN :f AND :t"));
    Qworker_alldays_in_month.setObjectName(s("Qworker_alldays_in_month"));
    Qworker_alldays_in_month.setSql(
        s("SELECT WD_DATE, WD_BGTMH, WD_UPTMH, WD_DWMHR, WD_ABSHR, WD_ABSAM, WD_ABSAM2 "
          "FROM WDAWAM WHERE WD_NUM = :n AND WD_DATE BETWEEN :f AND :t AND WD_ABSAM > 0 "
          "ORDER BY WD_DATE"));
    QPHDays.setObjectName(s("QPHDays"));
    // Only the start date is tested, so a leave from 30 January to 3 February is listed for
    // January with its full WH_DAYS, and not for February.
    QPHDays.setSql(s("SELECT WHOLDAY.WH_BGDT, WHOLDAY.WH_UPDT, WHOLDAY.WH_DAYS, "
                     "whol_type.wht_desc FROM WHOLDAY JOIN whol_type "
                     "ON whol_type.wht_num = WHOLDAY.WH_TYPE WHERE WHOLDAY.WH_NUM = :n "
                     "AND whol_type.wht_type = 1 AND WHOLDAY.WH_BGDT BETWEEN :f AND :t "
                     "ORDER BY WHOLDAY.WH_BGDT"));
}

void SalaryRowLists::show(qint64 employee, const QDate &from, const QDate &to)
{
    // One bad argument replaces all three parameters by employee 0 and a single day in 1900. The
    // lists are still opened, so they are empty rather than closed.
    const bool any = employee > 0 && from.isValid() && to.isValid();
    for (Platform::Dataset *list : {&Qworkdays_in_month, &Qworker_alldays_in_month, &QPHDays}) {
        list->close();
        list->setParam(s("n"), any ? employee : 0);
        list->setParam(s("f"), any ? from : QDate(1900, 1, 1));
        list->setParam(s("t"), any ? to : QDate(1900, 1, 1));
        list->open();
    }
    // This changes how the sums are displayed, not their values. The formats are applied again
    // after each reopening.
    for (const char *amount : {"OvtSum", "AbsSum", "OvtAmSum", "OvtAmSum2", "AbsAmSum",
                               "AbsAmSum2", "BadlatAmSum", "Badlat2AmSum"})
        if (Platform::Field *field = Qworkdays_in_month.findField(s(amount)))
            field->setDisplayFormat(s("#####0.00"));
}

} // namespace Payroll
