#pragma once

#include "personnel/reportfilter.h"

#include "platform/params.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {
class Connection;
class Dataset;
} // namespace Platform

namespace Personnel {

// The queries of the personnel report window, one per list or totals line, each built from the
// window's filters (ReportFilter): only the filters that are on become conditions, and their
// values are bound by name. Time totals come back as seconds (…Seconds columns) and are shown
// as hours past 24 ("30:15:00") by the calculated fields that prepare() adds.
//
//     const auto q = Personnel::PersonnelReports::attendanceDays(filter);
//     q.applyTo(list);          // text and values; the dataset is then opened by the caller
class PersonnelReports
{
public:
    // A query's text and the values it binds.
    struct Query
    {
        QString sql;
        Platform::Params params;
        // A text of the list's own that counts its rows with the same values (its days alone,
        // without the joined names and the order); empty: its text is counted.
        QString count;
        // How many lines make the list long, paged by a view that shows it (0: the dataset's
        // own measure); a list of sums reads fewer than a screen of its lines at first.
        int longFrom = 0;
        // Whether the totals line the list is shown with (the attendance totals of the same
        // filter and signing; the late totals of the same options) counts its very rows in its
        // first column (Cntr): opened after it, the list takes its count from there.
        bool countedByTotals = false;
        // Whether the list is a few lines (a line per department and currency) read whole as
        // it opens, not counted first (a list that proves long is still counted and paged).
        bool fewLines = false;

        // Sets the text, values and long measure of `dataset` (closing it first when the text
        // changes).
        void applyTo(Platform::Dataset &dataset) const;
        // A text counting the query's rows, with the same values; empty for a list of few lines.
        QString countSql() const;
    };

    // `list` as a view opens it after `totals`, its totals line, is open: counted by that line
    // when it counts the list's rows (countedByTotals), without a count of its own.
    static Query countedBy(const Query &list, Platform::Dataset &totals);

    // Which late report Tag 25 shows.
    enum class Lateness { LateStart = 25, EarlyLeave = 26, ShortDay = 27 };

    struct LateOptions
    {
        Lateness variant = Lateness::LateStart;
        bool excuseGrace = true;     // "تجاوز عن فترة السماح"
        int graceMinutes = 0;        // BLateMinutes or LBeforeMinutes as stored
        bool signedOnly = false;     // "الموقعين فقط"
    };

    // --- attendance (Tags 1, 2, 3, 8)
    // The days: every day whose employee exists, with its project, currency and leave type when
    // they exist, its amounts in the employee's salary currency (Cur_Short); `signing` applies
    // the signing filter (the detail pages only).
    static Query attendanceDays(const ReportFilter &filter, bool signing);
    // The totals line: the count and times of the days listed, every day whose employee is on
    // file (whatever its department and currency); `byPlace`: only the days of a department on
    // file, as the totals by department list them.
    static Query attendanceTotals(const ReportFilter &filter, bool signing, bool byPlace = false);
    // The same days' amounts summed in each salary currency apart: a line per currency
    // (Cur_Short, BasAm, OtAm, AbsAm, TotAm), in the order of the currencies' codes.
    static Query attendanceMoney(const ReportFilter &filter, bool signing, bool byPlace = false);
    // The totals by employee (in his currency) and by department and currency.
    static Query attendanceByEmployee(const ReportFilter &filter);
    static Query attendanceByPlace(const ReportFilter &filter);
    // The hourly detail, ordered by `sortField` (descending when asked) when it is one of the
    // list's columns, else by date and employee.
    static Query attendanceHours(const ReportFilter &filter, const QString &sortField = QString(),
                                 bool descending = false);
    // The columns the hourly detail can be ordered by.
    static QStringList attendanceHoursColumns();

    // --- leave (Tags 4 to 7)
    static Query leaveDetail(const ReportFilter &filter);
    static Query leaveTotal(const ReportFilter &filter);
    static Query leaveByEmployee(const ReportFilter &filter);
    static Query leaveByType(const ReportFilter &filter);
    static Query leaveByPlace(const ReportFilter &filter);

    // --- personnel data and records (Tags 11 to 19)
    static Query employees(const ReportFilter &filter);
    static Query leaveBalances(qint64 employee);
    // Tags 12, 13, 14, 16, 17: every record of every employee on file.
    static Query records(int tag);
    static Query assignments(const ReportFilter &filter);
    static Query assignmentsTime(const ReportFilter &filter);
    static Query permissions(const ReportFilter &filter);
    static Query permissionsTime(const ReportFilter &filter);
    static Query settlements(const ReportFilter &filter);

    // --- advances and loans (Tags 21, 22, 24)
    static Query advances(const ReportFilter &filter);
    static Query advancesByEmployee(const ReportFilter &filter);
    static Query advancesTotal(const ReportFilter &filter);
    static Query loans(const ReportFilter &filter);
    static Query loansTotal(const ReportFilter &filter);

    // --- absence candidates (Tag 23): employees at work with the employee filters
    static Query absenceCandidates(const ReportFilter &filter);

    // --- late reports (Tag 25) and the monthly sheet's source (Tag 26)
    static Query lateDays(const ReportFilter &filter, const LateOptions &options);
    static Query lateTotals(const ReportFilter &filter, const LateOptions &options);
    static Query monthDays(const ReportFilter &filter);
    // "الشهر الأخير" of the salary pages: from the latest monthly salary month's first day to
    // the latest weekly calculation date; one of them alone gives both ends; nothing when the
    // salary table has neither.
    static std::optional<ReportFilter::Period> lastSalaryPeriod(Platform::Connection &connection);

    // The monthly sheet's scratch table of user `userCode`: the code with a fixed suffix.
    static QString monthSheetTable(const QString &userCode);
    // Builds the monthly sheet of the filter's period (within one month) into the user's
    // scratch table, dropped and created again: a line per employee with a mark per day of the
    // month in D01..D31: "+" present (a start or end later than 00:00), the leave type's code
    // for a leave day without times, "ع" a weekly day off with a row and neither, "F" a weekly
    // day off without a row. Returns the number of lines; one transaction.
    static int buildMonthSheet(Platform::Connection &connection, const ReportFilter &filter,
                               const QString &userCode);

    // Adds the calculated fields of the report's datasets to `dataset` before it is opened:
    // the time texts of …Seconds columns, DayName of WD_DATE, RatbDesc / RatbName of W_RATBTP,
    // the balance fields, the settlement sums and the allowance sum, as their names say.
    static void prepare(Platform::Dataset &dataset);

    // Seconds as hours, minutes and seconds with the hours past 24 ("30:15:00").
    static QString hoursText(qint64 seconds);
    // Minutes as hours and minutes without leading zeros (125 → "2:5").
    static QString minutesText(qint64 minutes);
    // The weekday number of a date as the reports count it: 1 Sunday to 7 Saturday.
    static int weekdayNumber(const QDate &date);
    // The salary-type name of W_RATBTP.
    static QString salaryTypeName(int type);
};

} // namespace Personnel
