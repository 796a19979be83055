#include "personnelreports.h"

#include "core/tdatamodule1.h"
#include "platform/connection.h"
#include "platform/dataset.h"
#include "platform/field.h"
#include "platform/sqlvalue.h"

#include <QSet>
#include <QTime>

#include <optional>

namespace Personnel {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using Query = PersonnelReports::Query;

// About the lines a view shows at first (a screen and a little more).
constexpr int ScreenLines = 64;

// The seconds of a stored time of day ("HH:mm:ss").
QString secondsOf(const char *column)
{
    const QString c = s(column);
    return s("(CAST(substr(") + c + s(", 1, 2) AS INTEGER) * 3600 + CAST(substr(") + c
        + s(", 4, 2) AS INTEGER) * 60 + CAST(substr(") + c + s(", 7, 2) AS INTEGER))");
}

QString hourOf(const char *column)
{
    return s("CAST(substr(") + s(column) + s(", 1, 2) AS INTEGER)");
}

QString minuteOf(const char *column)
{
    return s("CAST(substr(") + s(column) + s(", 4, 2) AS INTEGER)");
}

// A time later than 00:00, and its opposite (empty or 00:00).
QString timeSet(const char *column)
{
    return s("(") + s(column) + s(" IS NOT NULL AND ") + s(column) + s(" > '00:00:00')");
}

QString timeUnset(const char *column)
{
    return s("(") + s(column) + s(" IS NULL OR ") + s(column) + s(" <= '00:00:00')");
}

// The period on a date column, both days included (a stored date-time of the last day too).
void period(ReportQuery &q, const ReportFilter &f, const char *column)
{
    if (!f.period)
        return;
    q.where(s(column) + s(" >= :Dt1 AND ") + s(column) + s(" < :DtAfter"),
            {{s("Dt1"), f.period->first}, {s("DtAfter"), f.period->last.addDays(1)}});
}

void equals(ReportQuery &q, const char *column, const char *name, const std::optional<qint64> &value)
{
    if (value)
        q.where(s(column) + s(" = :") + s(name), {{s(name), *value}});
}

void equals(ReportQuery &q, const char *column, const char *name, const std::optional<int> &value)
{
    if (value)
        q.where(s(column) + s(" = :") + s(name), {{s(name), *value}});
}

// The filters on the employee's own file that most reports share.
void employeeTrail(ReportQuery &q, const ReportFilter &f, bool tax)
{
    equals(q, "WORKER.W_FLAG", "EmpCs", f.status);
    if (f.marital)
        q.where(s("WORKER.W_SOC = :SSC"), {{s("SSC"), *f.marital}});
    equals(q, "WORKER.W_JOB", "JB", f.job);
    equals(q, "WORKER.W_Certif", "Cer1", f.certificate);
    equals(q, "WORKER.W_Special", "Spcl1", f.speciality);
    if (tax && f.taxed)
        q.where(s("WORKER.W_INTAX = :Tax"), {{s("Tax"), *f.taxed ? 1 : 0}});
}

void signing(ReportQuery &q, const ReportFilter &f)
{
    using Signing = ReportFilter::Signing;
    switch (f.signing) {
    case Signing::Any:
        return;
    case Signing::AbsenceOnly:
        q.where(timeUnset("WDAWAM.WD_DWMHR"));
        return;
    case Signing::StartAndEnd:
        q.where(timeSet("WDAWAM.WD_BGTMH") + s(" AND ") + timeSet("WDAWAM.WD_UPTMH"));
        return;
    case Signing::StartOnly:
        q.where(timeSet("WDAWAM.WD_BGTMH") + s(" AND ") + timeUnset("WDAWAM.WD_UPTMH"));
        return;
    case Signing::EndOnly:
        q.where(timeUnset("WDAWAM.WD_BGTMH") + s(" AND ") + timeSet("WDAWAM.WD_UPTMH"));
        return;
    }
}

// The attendance filters: the day's employee and own project, the employee's salary type and
// currency, the day's date, the signing (when asked) and the employee's file.
ReportQuery attendance(const QString &select, const ReportFilter &f, bool withSigning)
{
    ReportQuery q(select);
    equals(q, "WDAWAM.WD_NUM", "WrkNo", f.worker);
    equals(q, "WDAWAM.WD_WRKPL", "PrjNo", f.project);
    equals(q, "WORKER.W_RATBTP", "RtbNo", f.salaryType);
    equals(q, "WORKER.w_curcode", "Cur", f.currency);
    period(q, f, "WDAWAM.WD_DATE");
    if (withSigning)
        signing(q, f);
    employeeTrail(q, f, true);
    return q;
}

// The leave filters: the leave's employee, the employee's current work place, salary type and
// currency, the leave's first day and type, and the employee's file (no tax, no signing).
ReportQuery leave(const QString &select, const ReportFilter &f)
{
    ReportQuery q(select);
    equals(q, "WHOLDAY.WH_NUM", "WrkNo", f.worker);
    equals(q, "WORKER.W_WRKPL", "PrjNo", f.project);
    equals(q, "WORKER.W_RATBTP", "RtbNo", f.salaryType);
    equals(q, "WORKER.w_curcode", "Cur", f.currency);
    period(q, f, "WHOLDAY.WH_BGDT");
    equals(q, "WHOLDAY.WH_TYPE", "HolTp", f.leaveType);
    employeeTrail(q, f, false);
    return q;
}

// The employee list filters of the personnel data and absence pages (on the employee's own
// columns; the period is the hire date).
ReportQuery employeeList(const QString &select, const ReportFilter &f, bool withPeriod,
                         bool withFileFilters)
{
    ReportQuery q(select);
    equals(q, "WORKER.W_NUM", "WrkNo", f.worker);
    equals(q, "WORKER.W_WRKPL", "PrjNo", f.project);
    equals(q, "WORKER.W_RATBTP", "RtbNo", f.salaryType);
    equals(q, "WORKER.w_curcode", "Cur", f.currency);
    if (f.taxed)
        q.where(s("WORKER.W_INTAX = :Tax"), {{s("Tax"), *f.taxed ? 1 : 0}});
    if (withPeriod)
        period(q, f, "WORKER.W_BGWRK");
    equals(q, "WORKER.W_FLAG", "EmpCs", f.status);
    if (f.marital)
        q.where(s("WORKER.W_SOC = :SSC"), {{s("SSC"), *f.marital}});
    equals(q, "WORKER.W_JOB", "JB", f.job);
    if (withFileFilters) {
        equals(q, "WORKER.W_Certif", "Cer1", f.certificate);
        equals(q, "WORKER.W_Special", "Spcl1", f.speciality);
    }
    return q;
}

// The filters of the timed record reviews: employee, work place, salary type, currency and
// the record's date.
ReportQuery timedRecords(const QString &select, const ReportFilter &f, const char *dateColumn,
                         const char *numberColumn)
{
    ReportQuery q(select);
    equals(q, numberColumn, "WrkNo", f.worker);
    equals(q, "WORKER.W_WRKPL", "PrjNo", f.project);
    equals(q, "WORKER.W_RATBTP", "RtbNo", f.salaryType);
    equals(q, "WORKER.w_curcode", "Cur", f.currency);
    period(q, f, dateColumn);
    return q;
}

Query make(const ReportQuery &q, const QString &tail = QString())
{
    return {q.sql(tail), q.params(), {}, 0, false, false};
}

// A day's amount in its employee's salary currency: the local column for an employee paid in
// local currency, the column ending in 2 (his own currency's) for one paid in another.
QString ownCurrency(const char *column)
{
    return s("CASE WHEN WORKER.w_curcode > 1 THEN WDAWAM.") + s(column) + s("2 ELSE WDAWAM.")
        + s(column) + s(" END");
}

// The day count and the four amounts' sums, each in the salary currency of the employees
// summed (a list of several currencies groups by it).
QString attendanceSums()
{
    return s("COUNT(*) AS Cntr, SUM(") + ownCurrency("WD_BASAM") + s(") AS BasAm, SUM(")
        + ownCurrency("WD_OTAM") + s(") AS OtAm, SUM(") + ownCurrency("WD_ABSAM")
        + s(") AS AbsAm, SUM(") + ownCurrency("WD_TOTAM") + s(") AS TotAm, ");
}

// The days the totals sum: those the list shows, every day of an employee on file (a day of no
// department or of a currency the file lacks among them); by department only the days of the
// departments listed.
QString attendanceJoins(bool byPlace, bool currency = true)
{
    return s("FROM WDAWAM INNER JOIN WORKER ON WORKER.W_NUM = WDAWAM.WD_NUM")
        + (byPlace ? s(" INNER JOIN WPROJ ON WPROJ.code = WDAWAM.WD_WRKPL") : QString())
        + (currency ? s(" LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode")
                    : QString());
}

// The days an attendance list shows, counted: a list joins to its days' names by their keys
// (one name or none each), which neither adds nor drops a day.
QString attendanceCount(const ReportFilter &filter, bool withSigning)
{
    return attendance(s("SELECT COUNT(*) ") + attendanceJoins(false, false), filter, withSigning)
        .sql();
}

// The employees on file with a day the filters keep, each counted once: a seek into his days
// by the employee index, not a count of every day (an employee's number is unique, so these
// are the distinct employees of the days an attendance list joins to their employees).
QString employeesWithDays(const ReportFilter &filter)
{
    ReportQuery days = attendance(s("SELECT 1 FROM WDAWAM"), filter, false);
    days.where(s("WDAWAM.WD_NUM = WORKER.W_NUM"));
    return s("SELECT COUNT(*) FROM WORKER WHERE EXISTS (") + days.sql() + s(")");
}

} // namespace

void PersonnelReports::Query::applyTo(Platform::Dataset &dataset) const
{
    if (dataset.sql() != sql) {
        dataset.close();
        dataset.setSql(sql);
    }
    dataset.params() = params;
    dataset.setLongResultRows(longFrom);
}

QString PersonnelReports::Query::countSql() const
{
    if (fewLines)
        return {};
    if (!count.isEmpty())
        return count;
    return s("SELECT COUNT(*) FROM (") + sql + s(") AS listed");
}

Query PersonnelReports::countedBy(const Query &list, Platform::Dataset &totals)
{
    if (!list.countedByTotals || !totals.isActive() || totals.isEmpty())
        return list;
    Query counted = list;
    counted.count = s("SELECT :ListedRows");
    counted.params.set(s("ListedRows"), totals.field(s("Cntr")).asLongLong());
    return counted;
}

// ---------------------------------------------------------------- attendance

Query PersonnelReports::attendanceDays(const ReportFilter &filter, bool withSigning)
{
    // The amounts in the employee's salary currency, which the currency column names.
    const QString select = s(
        "SELECT WDAWAM.WD_DATE, WDAWAM.WD_NUM, WORKER.W_NAME, WORKER.W_RATBTP, CurTypes.Cur_Short, "
        "WDAWAM.WD_WRKPL, WPROJ.desc11, WDAWAM.WD_ABSCAL, WDAWAM.WD_DWMHR, ")
        + ownCurrency("WD_BASAM") + s(" AS WD_BASAM, WDAWAM.WD_OVTMHR, WDAWAM.WD_OTCAL, ")
        + ownCurrency("WD_OTAM") + s(" AS WD_OTAM, WDAWAM.WD_ABSHR, ") + ownCurrency("WD_ABSAM")
        + s(" AS WD_ABSAM, ") + ownCurrency("WD_TOTAM") + s(" AS WD_TOTAM, ") + s(
        "WDAWAM.WD_SerNo, whol_type.wht_desc "
        "FROM WDAWAM INNER JOIN WORKER ON WORKER.W_NUM = WDAWAM.WD_NUM "
        "LEFT JOIN WPROJ ON WPROJ.code = WDAWAM.WD_WRKPL "
        "LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode "
        "LEFT JOIN whol_type ON whol_type.wht_num = WDAWAM.WD_HolNum");
    Query days = make(attendance(select, filter, withSigning),
                      s(" ORDER BY WDAWAM.WD_DATE, WDAWAM.WD_NUM"));
    days.count = attendanceCount(filter, withSigning);
    days.countedByTotals = true;
    return days;
}

Query PersonnelReports::attendanceTotals(const ReportFilter &filter, bool withSigning,
                                         bool byPlace)
{
    const QString select = s("SELECT COUNT(*) AS Cntr, SUM(") + secondsOf("WDAWAM.WD_DWMHR")
        + s(") AS TotalSeconds, SUM(") + secondsOf("WDAWAM.WD_OVTMHR")
        + s(") AS OvertimeSeconds, SUM(") + secondsOf("WDAWAM.WD_ABSHR")
        + s(") AS AbsenceSeconds ") + attendanceJoins(byPlace, false);
    return make(attendance(select, filter, withSigning));
}

Query PersonnelReports::attendanceMoney(const ReportFilter &filter, bool withSigning,
                                        bool byPlace)
{
    const QString select = s("SELECT CurTypes.Cur_Short, ") + attendanceSums()
        + s("WORKER.w_curcode ") + attendanceJoins(byPlace);
    return make(attendance(select, filter, withSigning),
                s(" GROUP BY WORKER.w_curcode, CurTypes.Cur_Short ORDER BY WORKER.w_curcode"));
}

Query PersonnelReports::attendanceByEmployee(const ReportFilter &filter)
{
    const QString select = s("SELECT WDAWAM.WD_NUM, WORKER.W_NAME, CurTypes.Cur_Short, ")
        + attendanceSums() + s("SUM(") + secondsOf("WDAWAM.WD_DWMHR")
        + s(") AS TotalSeconds FROM WDAWAM INNER JOIN WORKER ON WORKER.W_NUM = WDAWAM.WD_NUM "
            "LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode");
    // A line for each employee with a day, with his one name and currency: grouped by his
    // number alone, his days are read in its order through its index, without a sort.
    Query employees = make(attendance(select, filter, false),
                           s(" GROUP BY WDAWAM.WD_NUM ORDER BY WDAWAM.WD_NUM"));
    employees.count = employeesWithDays(filter);
    // Its lines come in its order as they are summed, so that a page of them sums only their
    // days: a list longer than its first screen is paged.
    employees.longFrom = ScreenLines;
    return employees;
}

Query PersonnelReports::attendanceByPlace(const ReportFilter &filter)
{
    // A department's days in each salary currency of its employees, a line each.
    const QString select = s("SELECT WPROJ.code, WPROJ.desc11, CurTypes.Cur_Short, ")
        + attendanceSums() + s("SUM(") + secondsOf("WDAWAM.WD_DWMHR")
        + s(") AS TotalSeconds FROM WDAWAM INNER JOIN WORKER ON WORKER.W_NUM = WDAWAM.WD_NUM "
            "INNER JOIN WPROJ ON WPROJ.code = WDAWAM.WD_WRKPL "
            "LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode");
    // Grouped by the department's and the currency's codes alone: each has one name (the key
    // of its table), so the lines are the same and the sort carries no names.
    Query places = make(attendance(select, filter, false),
                        s(" GROUP BY WPROJ.code, WORKER.w_curcode "
                          "ORDER BY WPROJ.code, WORKER.w_curcode"));
    // A line for each department and currency: few, read as they are summed, not counted
    // first by a pass over every day.
    places.fewLines = true;
    return places;
}

QStringList PersonnelReports::attendanceHoursColumns()
{
    return {s("WD_DATE"), s("WD_NUM"), s("W_NAME"), s("WD_BGTMH"), s("WD_UPTMH"),
            s("WD_DWMHR"), s("WD_OVTMHR"), s("WD_ABSHR"), s("WD_SerNo"), s("WD_Badlat")};
}

Query PersonnelReports::attendanceHours(const ReportFilter &filter, const QString &sortField,
                                        bool descending)
{
    const QString select = s(
        "SELECT WDAWAM.WD_DATE, WDAWAM.WD_NUM, WORKER.W_NAME, WDAWAM.WD_BGTMH, WDAWAM.WD_UPTMH, "
        "WDAWAM.WD_DWMHR, WDAWAM.WD_OVTMHR, WDAWAM.WD_ABSHR, WDAWAM.WD_SerNo, WDAWAM.WD_Badlat "
        "FROM WDAWAM INNER JOIN WORKER ON WORKER.W_NUM = WDAWAM.WD_NUM");
    QString order = s(" ORDER BY WDAWAM.WD_DATE, WDAWAM.WD_NUM");
    // Only a column of this list may order it; its name is taken from the list, never the text.
    for (const QString &column : attendanceHoursColumns()) {
        if (column.compare(sortField, Qt::CaseInsensitive) != 0)
            continue;
        const QString table = column == s("W_NAME") ? s("WORKER.") : s("WDAWAM.");
        order = s(" ORDER BY ") + table + column + (descending ? s(" DESC") : QString())
            + s(", WDAWAM.WD_SerNo");
        break;
    }
    Query hours = make(attendance(select, filter, true), order);
    hours.count = attendanceCount(filter, true);
    hours.countedByTotals = true;
    return hours;
}

// ---------------------------------------------------------------- leave

Query PersonnelReports::leaveDetail(const ReportFilter &filter)
{
    const QString select = s(
        "SELECT WHOLDAY.WH_NUM, WORKER.W_NAME, WHOLDAY.WH_DAYS, WHOLDAY.WH_BGDT, WHOLDAY.WH_SerNo, "
        "whol_type.wht_desc, WHOLDAY.WH_UPDT, WPROJ.desc11 AS ProjName, WJOB.desc11 AS JobName "
        "FROM WHOLDAY LEFT JOIN whol_type ON whol_type.wht_num = WHOLDAY.WH_TYPE "
        "LEFT JOIN WORKER ON WORKER.W_NUM = WHOLDAY.WH_NUM "
        "LEFT JOIN WPROJ ON WPROJ.code = WORKER.W_WRKPL "
        "LEFT JOIN WJOB ON WJOB.code = WORKER.W_JOB");
    return make(leave(select, filter), s(" ORDER BY WHOLDAY.WH_BGDT, WHOLDAY.WH_NUM"));
}

namespace {

const char *const leaveJoined =
    " FROM WHOLDAY INNER JOIN whol_type ON whol_type.wht_num = WHOLDAY.WH_TYPE "
    "INNER JOIN WORKER ON WORKER.W_NUM = WHOLDAY.WH_NUM "
    "INNER JOIN WPROJ ON WPROJ.code = WORKER.W_WRKPL "
    "INNER JOIN WJOB ON WJOB.code = WORKER.W_JOB";

} // namespace

Query PersonnelReports::leaveTotal(const ReportFilter &filter)
{
    return make(leave(s("SELECT SUM(WHOLDAY.WH_DAYS) AS SDays") + s(leaveJoined), filter));
}

Query PersonnelReports::leaveByEmployee(const ReportFilter &filter)
{
    return make(leave(s("SELECT WHOLDAY.WH_NUM, WORKER.W_NAME, SUM(WHOLDAY.WH_DAYS) AS WhDays")
                          + s(leaveJoined),
                      filter),
                s(" GROUP BY WHOLDAY.WH_NUM, WORKER.W_NAME ORDER BY WHOLDAY.WH_NUM"));
}

Query PersonnelReports::leaveByType(const ReportFilter &filter)
{
    return make(leave(s("SELECT whol_type.wht_num, whol_type.wht_desc, "
                        "SUM(WHOLDAY.WH_DAYS) AS WhDays") + s(leaveJoined),
                      filter),
                s(" GROUP BY whol_type.wht_num, whol_type.wht_desc ORDER BY whol_type.wht_num"));
}

Query PersonnelReports::leaveByPlace(const ReportFilter &filter)
{
    return make(leave(s("SELECT WPROJ.code, WPROJ.desc11, SUM(WHOLDAY.WH_DAYS) AS WhDays")
                          + s(leaveJoined),
                      filter),
                s(" GROUP BY WPROJ.code, WPROJ.desc11 ORDER BY WPROJ.code"));
}

// ---------------------------------------------------------------- personnel data and records

Query PersonnelReports::employees(const ReportFilter &filter)
{
    const QString select = s(
        "SELECT WORKER.W_NUM, WORKER.W_NAME, WORKER.W_IDNO, WORKER.W_ADDRS, WORKER.W_BRDT, "
        "WORKER.W_TEL, WORKER.w_jawal, WORKER.W_SEX, WORKER.w_scdgree, WORKER.W_SOC, "
        "WORKER.W_CHLD, WORKER.W_BGWRK, WORKER.W_JOB, WORKER.W_WRKPL, WORKER.W_RATBTP, "
        "WORKER.w_salary AS W_Salary, WORKER.W_RATBMN, WORKER.W_age, WORKER.W_RATBDY, "
        "WORKER.W_HRDAY, WORKER.W_INTAX, WORKER.W_LDAWM, WORKER.w_bad_house, WORKER.w_bad_food, "
        "WORKER.w_bad_trans, WORKER.w_bad_others, WORKER.W_BANKACCNT, "
        "WPROJ.desc11 AS ProjName, WJOB.desc11 AS JobName, WBANK.DESC11 AS BankName, "
        "CurTypes.Cur_Short, WDegree.Name AS DegreeName, WCertif.Name AS CertifName, "
        "WSpecial.Name AS SpecialName "
        "FROM WORKER LEFT JOIN WPROJ ON WPROJ.code = WORKER.W_WRKPL "
        "LEFT JOIN WJOB ON WJOB.code = WORKER.W_JOB "
        "LEFT JOIN WBANK ON WBANK.code = WORKER.W_BANKNO "
        "LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode "
        "LEFT JOIN WDegree ON WDegree.Num = WORKER.W_Degree "
        "LEFT JOIN WCertif ON WCertif.Num = WORKER.W_Certif "
        "LEFT JOIN WSpecial ON WSpecial.Num = WORKER.W_Special");
    return make(employeeList(select, filter, true, true), s(" ORDER BY WORKER.W_NUM"));
}

Query PersonnelReports::leaveBalances(qint64 employee)
{
    // A type of which no leave was taken has 0 days used, as its allowed and remaining days
    // read 0 when none are given.
    return {s("SELECT whol_type.wht_desc, COALESCE(worker_holday.wt_count, 0) AS wt_count, "
              "WHOLDAY.WH_TYPE, whol_type.wht_type, COALESCE(SUM(WHOLDAY.WH_DAYS), 0) AS DoneDays "
              "FROM whol_type LEFT JOIN worker_holday ON whol_type.wht_num = worker_holday.wt_num "
              "LEFT JOIN WHOLDAY ON worker_holday.wt_num = WHOLDAY.WH_TYPE "
              "AND worker_holday.wt_wnum = WHOLDAY.WH_NUM "
              "WHERE worker_holday.wt_wnum = :PW "
              "GROUP BY whol_type.wht_desc, worker_holday.wt_count, WHOLDAY.WH_TYPE, "
              "whol_type.wht_type, whol_type.wht_num ORDER BY whol_type.wht_num"),
            {{s("PW"), employee}},
            {},
            0,
            false,
            false};
}

Query PersonnelReports::records(int tag)
{
    const char *table = nullptr;
    const char *columns = nullptr;
    const char *order = nullptr;
    switch (tag) {
    case 12:
        table = "\"science degree\"";
        columns = "r.num, r.sdate, r.date_gra, r.degree, r.special, r.university, r.country, "
                  "r.note, r.SerNo";
        order = "r.num, r.sdate";
        break;
    case 13:
        table = "experince";
        columns = "r.*";
        order = "r.num, r.edate";
        break;
    case 14:
        table = "training";
        columns = "r.*";
        order = "r.num, r.tdate";
        break;
    case 16:
        table = "punsh";
        columns = "r.*, WORKER.w_curcode AS Cur, CurTypes.Cur_Short AS cur_char";
        order = "r.num, r.pyear, r.pmonth";
        break;
    case 17:
        table = "MKAFAT";
        columns = "r.*, WORKER.w_curcode AS Cur, CurTypes.Cur_Short AS cur_char";
        order = "r.num, r.pyear, r.pmonth";
        break;
    default:
        return {};
    }
    return {s("SELECT ") + s(columns) + s(", WORKER.W_NAME FROM ") + s(table)
                + s(" AS r INNER JOIN WORKER ON WORKER.W_NUM = r.num "
                    "LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode ORDER BY ")
                + s(order),
            {},
            {},
            0,
            false,
            false};
}

namespace {

// A timed record review (assignments, exit permissions): its rows or the sum of its times.
Query timedReview(const ReportFilter &filter, const char *table, const char *dateColumn,
                  bool sum)
{
    const QString t = s(table);
    const QString select = sum
        ? s("SELECT SUM(") + secondsOf(qPrintable(t + s(".total_time"))) + s(") AS TotalSeconds")
        : s("SELECT ") + t + s(".*, WORKER.W_NAME");
    const QString date = t + QLatin1Char('.') + s(dateColumn);
    const QString number = t + s(".num");
    const ReportQuery q = timedRecords(select + s(" FROM ") + t
                                           + s(" INNER JOIN WORKER ON WORKER.W_NUM = ") + number,
                                       filter, qPrintable(date), qPrintable(number));
    return make(q, sum ? QString() : s(" ORDER BY ") + date + s(", ") + number);
}

} // namespace

Query PersonnelReports::assignments(const ReportFilter &filter)
{
    return timedReview(filter, "assigments", "adate", false);
}

Query PersonnelReports::assignmentsTime(const ReportFilter &filter)
{
    return timedReview(filter, "assigments", "adate", true);
}

Query PersonnelReports::permissions(const ReportFilter &filter)
{
    return timedReview(filter, "permission", "pdate", false);
}

Query PersonnelReports::permissionsTime(const ReportFilter &filter)
{
    return timedReview(filter, "permission", "pdate", true);
}

Query PersonnelReports::settlements(const ReportFilter &filter)
{
    ReportQuery q(s("SELECT WLAWRD.*, WORKER.W_NAME FROM WLAWRD "
                    "INNER JOIN WORKER ON WORKER.W_NUM = WLAWRD.WA_NUM"));
    equals(q, "WLAWRD.WA_NUM", "PWrk1", filter.worker);
    return make(q, s(" ORDER BY WLAWRD.WA_NUM, WLAWRD.WA_DATE"));
}

// ---------------------------------------------------------------- advances and loans

namespace {

ReportQuery advanceFilters(const QString &select, const ReportFilter &f)
{
    ReportQuery q(select);
    equals(q, "WSOLAF.Ws_NUM", "WrkNo", f.worker);
    equals(q, "WORKER.W_WRKPL", "PrjNo", f.project);
    equals(q, "WORKER.W_JOB", "JobNo", f.job);
    period(q, f, "WSOLAF.Ws_Date");
    return q;
}

const char *const advanceJoins =
    " FROM WSOLAF LEFT JOIN WORKER ON WORKER.W_NUM = WSOLAF.Ws_NUM "
    "LEFT JOIN WPROJ ON WPROJ.code = WORKER.W_WRKPL LEFT JOIN WJOB ON WJOB.code = WORKER.W_JOB";

ReportQuery loanFilters(const QString &select, const ReportFilter &f)
{
    ReportQuery q(select);
    equals(q, "WORKER.W_NUM", "WrkNo", f.worker);
    equals(q, "WORKER.W_WRKPL", "PrjNo", f.project);
    equals(q, "WORKER.W_RATBTP", "RtbNo", f.salaryType);
    period(q, f, "WQard.QDate");
    return q;
}

} // namespace

Query PersonnelReports::advances(const ReportFilter &filter)
{
    return make(advanceFilters(s("SELECT WSOLAF.Ws_NUM, WSOLAF.Ws_Date, WSOLAF.Ws_Amnt, "
                                 "WSOLAF.Ws_NOTE, WORKER.W_NAME, WPROJ.desc11 AS ProjName, "
                                 "WJOB.desc11 AS JobName") + s(advanceJoins),
                               filter),
                s(" ORDER BY WSOLAF.Ws_Date, WSOLAF.Ws_NUM"));
}

Query PersonnelReports::advancesByEmployee(const ReportFilter &filter)
{
    return make(advanceFilters(s("SELECT WSOLAF.Ws_NUM, WORKER.W_NAME, WPROJ.desc11 AS ProjName, "
                                 "WJOB.desc11 AS JobName, SUM(WSOLAF.Ws_Amnt) AS SolTot")
                                   + s(advanceJoins),
                               filter),
                s(" GROUP BY WSOLAF.Ws_NUM, WORKER.W_NAME, WPROJ.desc11, WJOB.desc11 "
                  "ORDER BY WSOLAF.Ws_NUM"));
}

Query PersonnelReports::advancesTotal(const ReportFilter &filter)
{
    return make(advanceFilters(s("SELECT SUM(WSOLAF.Ws_Amnt) AS SolTot") + s(advanceJoins), filter));
}

Query PersonnelReports::loans(const ReportFilter &filter)
{
    return make(loanFilters(s("SELECT WORKER.W_NUM, WORKER.W_NAME, WORKER.w_jawal AS W_Jawal, "
                              "WQard.QNum, WQard.QDate, WQard.QAmnt, WQard.KistAm, WQard.PayedAm, "
                              "WQard.LPayDate, WQard.StillAm FROM WQard "
                              "INNER JOIN WORKER ON WORKER.W_NUM = WQard.WNum"),
                            filter),
                s(" ORDER BY WQard.QNum"));
}

Query PersonnelReports::loansTotal(const ReportFilter &filter)
{
    return make(loanFilters(s("SELECT COUNT(WQard.QNum) AS Cntr, SUM(WQard.QAmnt) AS QAmnt, "
                              "SUM(WQard.PayedAm) AS QPayed, SUM(WQard.StillAm) AS QStill "
                              "FROM WQard INNER JOIN WORKER ON WORKER.W_NUM = WQard.WNum"),
                            filter));
}

// ---------------------------------------------------------------- absence candidates

Query PersonnelReports::absenceCandidates(const ReportFilter &filter)
{
    ReportFilter f = filter;
    f.period.reset();   // the period is the days to record, never the hire date
    ReportQuery q = employeeList(
        s("SELECT WORKER.W_NUM, WORKER.W_NAME, WORKER.W_IDNO, WORKER.W_SEX, CurTypes.Cur_Short, "
          "WORKER.w_salary AS W_Salary, WORKER.W_RATBDY, WORKER.W_HRDAY, WORKER.W_INTAX, "
          "WORKER.W_TEL, WORKER.w_jawal, WORKER.W_SOC, WORKER.W_CHLD, WORKER.W_BGWRK, "
          "WORKER.W_WRKPL, WORKER.w_scdgree, WORKER.W_BANKACCNT, WJOB.desc11 AS JobName, "
          "WPROJ.desc11 AS ProjName, WBANK.DESC11 AS BankName "
          "FROM WORKER LEFT JOIN WPROJ ON WPROJ.code = WORKER.W_WRKPL "
          "LEFT JOIN WJOB ON WJOB.code = WORKER.W_JOB "
          "LEFT JOIN WBANK ON WBANK.code = WORKER.W_BANKNO "
          "LEFT JOIN CurTypes ON CurTypes.Cur_Code = WORKER.w_curcode"),
        f, false, false);
    q.where(s("WORKER.W_FLAG = 1"));
    return make(q, s(" ORDER BY WORKER.W_NUM"));
}

// ---------------------------------------------------------------- late reports, month sheet

namespace {

QString lateMinutes()
{
    return s("((") + hourOf("WDAWAM.WD_BGTMH") + s(" - ") + hourOf("WORKER.w_bg_hr") + s(") * 60 + (")
        + minuteOf("WDAWAM.WD_BGTMH") + s(" - ") + minuteOf("WORKER.w_bg_hr") + s("))");
}

QString earlyMinutes()
{
    return s("((") + hourOf("WORKER.w_up_hr") + s(" - ") + hourOf("WDAWAM.WD_UPTMH") + s(") * 60 + (")
        + minuteOf("WORKER.w_up_hr") + s(" - ") + minuteOf("WDAWAM.WD_UPTMH") + s("))");
}

ReportQuery late(const QString &select, const ReportFilter &f,
                 const PersonnelReports::LateOptions &o, bool totals)
{
    using Lateness = PersonnelReports::Lateness;
    ReportQuery q(select);
    period(q, f, "WDAWAM.WD_DATE");
    equals(q, "WDAWAM.WD_NUM", "WrkNo", f.worker);
    equals(q, "WDAWAM.WD_WRKPL", "PrjNo", f.project);
    equals(q, "WORKER.W_RATBTP", "RtbNo", f.salaryType);
    if (f.scheduleStart)
        q.where(s("WORKER.w_bg_hr = :BTime1"), {{s("BTime1"), *f.scheduleStart}});
    if (f.scheduleEnd)
        q.where(s("WORKER.w_up_hr = :ETime1"), {{s("ETime1"), *f.scheduleEnd}});
    // The grace minutes are used as stored.
    const Platform::Params grace{{s("Grace"), o.graceMinutes}};
    switch (o.variant) {
    case Lateness::LateStart:
        q.where(s("WDAWAM.WD_BGTMH > WORKER.w_bg_hr"));
        if (o.excuseGrace)
            q.where(lateMinutes() + s(" > :Grace"), grace);
        if (o.signedOnly)
            q.where(timeSet("WDAWAM.WD_BGTMH"));
        break;
    case Lateness::EarlyLeave:
        q.where(s("WDAWAM.WD_UPTMH < WORKER.w_up_hr"));
        if (o.excuseGrace)
            q.where(earlyMinutes() + s(" > :Grace"), grace);
        if (o.signedOnly || totals)
            q.where(timeSet("WDAWAM.WD_UPTMH"));
        break;
    case Lateness::ShortDay:
        q.where(s("WDAWAM.WD_DWMHR < WDAWAM.WD_HrMinPerDay"));
        break;
    }
    return q;
}

const char *const lateJoin = " FROM WORKER INNER JOIN WDAWAM ON WORKER.W_NUM = WDAWAM.WD_NUM";

} // namespace

Query PersonnelReports::lateDays(const ReportFilter &filter, const LateOptions &options)
{
    const QString select = s("SELECT WORKER.W_NUM, WORKER.W_NAME, WORKER.w_bg_hr, WORKER.w_up_hr, "
                             "WORKER.W_HRDAY, WDAWAM.WD_DATE, WDAWAM.WD_BGTMH, WDAWAM.WD_UPTMH, "
                             "WDAWAM.WD_HrMinPerDay, WDAWAM.WD_DWMHR, WDAWAM.WD_ABSHR, "
                             "WDAWAM.WD_SerNo, ")
        + lateMinutes() + s(" AS LMinutes, ") + earlyMinutes() + s(" AS BMinutes") + s(lateJoin);
    Query days = make(late(select, filter, options, false),
                      s(" ORDER BY WDAWAM.WD_DATE, WORKER.W_NUM"));
    days.count = late(s("SELECT COUNT(*)") + s(lateJoin), filter, options, false).sql();
    // The totals of early leaving count only the days with an end unless the list does too.
    days.countedByTotals = options.variant != Lateness::EarlyLeave || options.signedOnly;
    return days;
}

Query PersonnelReports::lateTotals(const ReportFilter &filter, const LateOptions &options)
{
    const QString select = s("SELECT COUNT(*) AS Cntr, SUM(") + secondsOf("WDAWAM.WD_ABSHR")
        + s(") AS AbsenceSeconds, SUM(") + lateMinutes() + s(") AS LMinutes, SUM(")
        + earlyMinutes() + s(") AS BMinutes") + s(lateJoin);
    return make(late(select, filter, options, true));
}

Query PersonnelReports::monthDays(const ReportFilter &filter)
{
    ReportQuery q(s("SELECT WDAWAM.WD_NUM, WORKER.W_NUM, WORKER.W_NAME, WDAWAM.WD_DATE, "
                    "WDAWAM.WD_BGTMH, WDAWAM.WD_UPTMH, WDAWAM.WD_DWMHR, WDAWAM.WD_ABSHR, "
                    "WDAWAM.WD_HolNum, WDAWAM.WD_HrMinPerDay, whol_type.wht_Code "
                    "FROM WDAWAM LEFT JOIN WORKER ON WORKER.W_NUM = WDAWAM.WD_NUM "
                    "LEFT JOIN whol_type ON whol_type.wht_num = WDAWAM.WD_HolNum"));
    equals(q, "WDAWAM.WD_NUM", "WrkNo", filter.worker);
    equals(q, "WDAWAM.WD_WRKPL", "PrjNo", filter.project);
    equals(q, "WORKER.W_RATBTP", "RtbNo", filter.salaryType);
    equals(q, "WORKER.w_curcode", "Cur", filter.currency);
    period(q, filter, "WDAWAM.WD_DATE");
    return make(q, s(" ORDER BY WDAWAM.WD_NUM, WDAWAM.WD_DATE"));
}

std::optional<ReportFilter::Period>
PersonnelReports::lastSalaryPeriod(Platform::Connection &connection)
{
    const QVariant month = connection.scalar(
        s("SELECT MAX(wr_Year * 100 + wr_mon) FROM WRATB WHERE wr_class = 0"));
    const QVariant weekly = connection.scalar(
        s("SELECT MAX(wr_UpDate) FROM WRATB WHERE wr_class = 1"));
    QDate monthly;
    if (month.isValid() && !month.isNull())
        monthly = QDate(month.toInt() / 100, month.toInt() % 100, 1);
    const QVariant weeklyValue = Platform::SqlValue::dateFromStorage(weekly);
    const QDate week = weeklyValue.toDate().isValid() ? weeklyValue.toDate()
                                                      : weeklyValue.toDateTime().date();
    if (monthly.isValid() && week.isValid())
        return ReportFilter::Period{monthly, week};
    if (monthly.isValid())
        return ReportFilter::Period{monthly, monthly};
    if (week.isValid())
        return ReportFilter::Period{week, week};
    return std::nullopt;
}

QString PersonnelReports::monthSheetTable(const QString &userCode)
{
    return userCode + s("_WMonthRep");
}

int PersonnelReports::buildMonthSheet(Platform::Connection &connection, const ReportFilter &filter,
                                      const QString &userCode)
{
    if (!filter.period)
        return 0;
    const QDate first = filter.period->first;
    const int daysInMonth = first.daysInMonth();
    QString table = monthSheetTable(userCode);
    table = QLatin1Char('"') + table.replace(QLatin1Char('"'), s("\"\"")) + QLatin1Char('"');

    Platform::TransactionGuard transaction(connection);
    QSet<int> daysOff;
    {
        Platform::Statement settings(connection, s("SELECT WeekEnd1, WeekEnd2 FROM ratbconst"));
        settings.bind({});
        if (settings.next())
            for (int column : {0, 1})
                if (settings.value(column).isValid())
                    daysOff.insert(settings.value(column).toInt());
    }
    connection.execute(s("DROP TABLE IF EXISTS ") + table);
    QStringList columns{s("SerNo INTEGER PRIMARY KEY AUTOINCREMENT"), s("WNum INTEGER"),
                        s("WName TEXT(50)")};
    for (int day = 1; day <= 31; ++day)
        columns.append(QStringLiteral("D%1 TEXT(1)").arg(day, 2, 10, QLatin1Char('0')));
    connection.execute(s("CREATE TABLE ") + table + s(" (") + columns.join(s(", ")) + s(")"));

    QStringList names{s("WNum"), s("WName")};
    QStringList values{s(":WNum"), s(":WName")};
    for (int day = 1; day <= 31; ++day) {
        names.append(QStringLiteral("D%1").arg(day, 2, 10, QLatin1Char('0')));
        values.append(QStringLiteral(":D%1").arg(day, 2, 10, QLatin1Char('0')));
    }
    const QString insert = s("INSERT INTO ") + table + s(" (") + names.join(s(", "))
        + s(") VALUES (") + values.join(s(", ")) + s(")");

    int lines = 0;
    std::optional<qint64> current;
    QString name;
    QStringList marks;
    const auto writeLine = [&] {
        if (!current)
            return;
        Platform::Params line{{s("WNum"), *current}, {s("WName"), name}};
        for (int day = 1; day <= 31; ++day) {
            QString mark = marks[day - 1];
            if (mark.isEmpty() && day <= daysInMonth
                && daysOff.contains(weekdayNumber(QDate(first.year(), first.month(), day))))
                mark = s("F");
            line.set(QStringLiteral("D%1").arg(day, 2, 10, QLatin1Char('0')),
                     mark.isEmpty() ? QVariant() : QVariant(mark));
        }
        connection.execute(insert, line);
        ++lines;
    };
    const Query source = monthDays(filter);
    Platform::Statement rows(connection, source.sql);
    rows.bind(source.params);
    while (rows.next()) {
        const qint64 number = rows.value(0).toLongLong();
        if (!current || *current != number) {
            writeLine();
            current = number;
            name = rows.value(2).toString();
            marks = QStringList(31, QString());
        }
        const QVariant dateValue = Platform::SqlValue::dateFromStorage(rows.value(3));
        const QDate date = dateValue.toDate().isValid() ? dateValue.toDate()
                                                        : dateValue.toDateTime().date();
        if (!date.isValid() || date.month() != first.month() || date.year() != first.year())
            continue;
        const auto later = [](const QVariant &stored) {
            const QTime time = Platform::SqlValue::dateFromStorage(stored).toTime();
            return time.isValid() && time > QTime(0, 0);
        };
        QString &mark = marks[date.day() - 1];
        if (later(rows.value(4)) || later(rows.value(5)))
            mark = s("+");
        else if (rows.value(8).toInt() > 0)
            mark = rows.value(10).toString().left(1);
        else if (daysOff.contains(weekdayNumber(date)))
            mark = s("ع");
    }
    writeLine();
    transaction.commit();
    return lines;
}

// ---------------------------------------------------------------- calculated fields

QString PersonnelReports::hoursText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QString::number(seconds / 3600) + QLatin1Char(':')
        + QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')) + QLatin1Char(':')
        + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString PersonnelReports::minutesText(qint64 minutes)
{
    return QString::number(minutes / 60) + QLatin1Char(':') + QString::number(minutes % 60);
}

int PersonnelReports::weekdayNumber(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

QString PersonnelReports::salaryTypeName(int type)
{
    switch (type) {
    case 1:
        return s("شهري");
    case 2:
        return s("يومي");
    case 3:
        return s("ساعة/قطعة");
    default:
        return s("*****");
    }
}

void PersonnelReports::prepare(Platform::Dataset &dataset)
{
    // Which calculated fields the text asks for, by the columns it selects.
    const QString sql = dataset.sql().left(dataset.sql().indexOf(QStringLiteral(" FROM ")));
    struct TimeField { const char *seconds; const char *text; };
    const TimeField times[] = {
        {"TotalSeconds", "TotalTime"},
        {"OvertimeSeconds", "OVTMHRTotTime"},
        {"AbsenceSeconds", "AbsHRTotTime"},
    };
    QList<std::pair<QString, QString>> timeFields;
    for (const TimeField &t : times) {
        if (sql.contains(s(t.seconds)) && !dataset.findField(s(t.text))) {
            dataset.addCalculatedField(s(t.text), Platform::FieldType::Text, 20);
            timeFields.append({s(t.seconds), s(t.text)});
        }
    }
    const bool dayName = sql.contains(s("WD_DATE")) && !dataset.findField(s("DayName"));
    if (dayName)
        dataset.addCalculatedField(s("DayName"), Platform::FieldType::Text, 10);
    const bool ratb = sql.contains(s("W_RATBTP")) && !dataset.findField(s("RatbDesc"));
    if (ratb) {
        dataset.addCalculatedField(s("RatbDesc"), Platform::FieldType::Text, 10);
        dataset.addCalculatedField(s("RatbName"), Platform::FieldType::Text, 10);
    }
    const bool allowances = sql.contains(s("w_bad_house")) && !dataset.findField(s("RatbBadalat"));
    if (allowances)
        dataset.addCalculatedField(s("RatbBadalat"), Platform::FieldType::Float);
    const bool balances = sql.contains(s("DoneDays")) && !dataset.findField(s("BalDays2"));
    if (balances) {
        dataset.addCalculatedField(s("BalDays2"), Platform::FieldType::Integer);
        dataset.addCalculatedField(s("whtName"), Platform::FieldType::Text, 10);
    }
    const bool award = sql.contains(s("WLAWRD")) && !dataset.findField(s("dis_total"));
    if (award) {
        for (const char *name : {"dis_total", "total", "dis_total2", "total2"})
            dataset.addCalculatedField(s(name), Platform::FieldType::Float);
    }
    if (timeFields.isEmpty() && !dayName && !ratb && !allowances && !balances && !award)
        return;
    const Platform::Dataset::Event previous = dataset.onCalcFields;
    dataset.onCalcFields = [=](Platform::Dataset &d) {
        if (previous)
            previous(d);
        for (const auto &[seconds, text] : timeFields)
            d.field(text).setValue(hoursText(d.field(seconds).asLongLong()));
        if (dayName) {
            const QVariant value = d.field(s("WD_DATE")).value();
            const QDate date = value.toDate().isValid() ? value.toDate() : value.toDateTime().date();
            d.field(s("DayName")).setValue(date.isValid() && DataModule1
                                               ? DataModule1->WeekDayNames[weekdayNumber(date)]
                                               : s("*****"));
        }
        if (ratb) {
            const QString name = salaryTypeName(d.field(s("W_RATBTP")).asInt());
            d.field(s("RatbDesc")).setValue(name);
            d.field(s("RatbName")).setValue(name);
        }
        if (allowances) {
            double sum = 0;
            for (const char *column : {"W_Salary", "w_bad_house", "w_bad_food", "w_bad_trans",
                                       "w_bad_others"})
                sum += d.field(s(column)).asFloat();
            d.field(s("RatbBadalat")).setValue(sum);
        }
        if (balances) {
            d.field(s("BalDays2")).setValue(d.field(s("wt_count")).asInt()
                                            - d.field(s("DoneDays")).asInt());
            const int kind = d.field(s("wht_type")).asInt();
            d.field(s("whtName")).setValue(kind == 1 ? s("مدفوعة")
                                           : kind == 2 ? s("غير مدفوعة") : s("*****"));
        }
        if (award) {
            for (const char *suffix : {"", "2"}) {
                const QString x = s(suffix);
                const double discounts = d.field(s("WA_Discnt") + x).asFloat()
                    + d.field(s("WA_Solf") + x).asFloat() + d.field(s("WA_Qard") + x).asFloat()
                    + d.field(s("WA_Other1") + x).asFloat();
                const double total = d.field(s("WA_HOLAMNT") + x).asFloat()
                    + d.field(s("WA_MKAAMNT") + x).asFloat() + d.field(s("WA_OTHER") + x).asFloat()
                    - discounts;
                d.field(s("dis_total") + x).setValue(discounts);
                d.field(s("total") + x).setValue(total);
            }
        }
    };
}

} // namespace Personnel
