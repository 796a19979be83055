#pragma once

#include "personnel/reportfilter.h"

#include <QString>

#include <functional>

class TDM_WORKERS;

namespace Platform {
class Dataset;
}

namespace Personnel {

// The writes of the personnel report window, each one transaction that checks the page's right
// itself (failing closed) and writes attendance through the attendance-day rule:
// - deleting the leave records the leave detail lists (right "Holidays");
// - deleting the attendance days the hourly detail lists with the one-day absence leave of
//   those days (administrators only);
// - filling a day's start or end from the employee's card (Space, F2, F3) on the hourly detail
//   (right "DawmRep2") or the review page (right "DawmRep5");
// - recording as absence every working day of a period on which an employee at work has no
//   attendance and no leave (right "DawmRep6");
// - the review page's own table view of WDAWAM, whose posts and deletes run the rule and the
//   right.
// Refusals are thrown as Platform::RuleError with the message to show; nothing is then written.
//
//     Personnel::ReportActions actions(*DM_WORKERS);
//     const int gone = actions.deleteListedLeave(filter);
class ReportActions
{
public:
    enum class TimeKey { Space, Start, End };   // Space, F2, F3
    enum class Page { HourlyDetail, Review };

    struct KeyOutcome
    {
        bool written = false;         // the day took a time
        bool leaveRemoved = false;    // its one-day leave went with its absence
    };

    struct Deleted
    {
        int days = 0;
        int leaves = 0;
    };

    explicit ReportActions(TDM_WORKERS &workers);

    static QString noPeriodMessage();        // "يجب تحديد الفترة- التاريخ"
    static QString absenceNote();            // the note of a leave written by absence recording
    // A longer leave starts on the day whose times a key fills: it stays, the day is not filled.
    static QString longerLeaveMessage();

    // Deletes exactly the leave records that the leave detail lists under `filter` and rebuilds
    // the days used of their employees. Returns how many went.
    int deleteListedLeave(const ReportFilter &filter);

    // Deletes exactly the attendance days the hourly detail lists under `filter` and, of each
    // deleted day, the employee's one-day leave of type 1 on that date; rebuilds the days used
    // of their employees. Administrators only.
    Deleted deleteListedAttendance(const ReportFilter &filter);

    // Fills the start and/or end of the day `serial` from the employee's card and posts it
    // through the attendance-day rule. On the hourly detail a day that had no worked time
    // loses its one-day leave of that date first; a longer leave starting that day stays and
    // the fill is refused (longerLeaveMessage). A day or employee not found does nothing.
    KeyOutcome fillTimes(qint64 serial, TimeKey key, Page page);

    // Records the absences of the period of `filter` for the employees the absence page lists:
    // for each day that is no weekly day off, on or after the hire date, without an attendance
    // row and outside the employee's leaves, a day without work marked with leave type 1 and a
    // one-day leave of type 1 (unless a leave of his starts that day). One transaction; the days
    // used are rebuilt. `progress` is told after each employee. Returns the days recorded.
    int recordAbsences(const ReportFilter &filter, const std::function<void(int)> &progress = {});

    // Makes `days` the review page's own view of WDAWAM (never the shared table), limited by the
    // filter's employee, project and period with bound values; its posts run the
    // attendance-day rule and its posts and deletes need the right "DawmRep5".
    void bindReview(Platform::Dataset &days);
    static void filterReview(Platform::Dataset &days, const ReportFilter &filter);

private:
    void requireRight(const char *right) const;
    void requireAdministrator() const;

    TDM_WORKERS &m_workers;
};

} // namespace Personnel
