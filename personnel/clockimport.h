#pragma once

#include "personnel/punchsource.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <optional>

class TDM_WORKERS;

namespace Platform {
class Connection;
}

namespace Personnel {

// The import of a time clock's punches into attendance days (WDAWAM), exit permissions and
// assignments. Loading copies what a punch source reads into the user's scratch table, a
// temporary table of the company connection that lives until the next loading (or until the
// connection closes); importing walks the loaded punches of each employee in the real order of
// their moments and writes, in one transaction, every day they start or end through the
// attendance-day rule (AttendanceRules), which computes its worked time and amounts.
//
// The walk, for one employee:
// - a punch-in starts the day of its date unless he has one (a second punch-in is ignored); the
//   start is the punch cut to the minute, or the scheduled start when "بدء الدوام ثابت"
//   (W_BegTabt) is set and he came up to twelve hours early;
// - a punch-out ends the day of its date begun before it, else the day before while that one is
//   still open or already ends after midnight, within 24 hours of its start; a day that ended
//   on its own date is never stretched into the next (a forgotten punch-in). The end moves
//   only later; a punch-out in the punch-in's minute is a repeated punch; with "نهاية الدوام
//   ثابت" (W_EndTabt) an end past the scheduled end is cut back to it;
// - text exports also carry exit permissions and assignments (out and back), recorded on the
//   punch's date with their duration (RecordRules::duration); a permission out also ends the
//   day. A permission with both times, taken inside a day that ends after its return, becomes
//   the day's break unless the employee's out hours are not deducted (DoDiscOutHrs).
// Punches of an unknown employee or function, unreadable ones, those outside the period, before
// the hire date, on a leave day or in a month with a salary row are skipped and counted. A day
// started and not yet ended is written without an end, hours or amounts; a later import ends it.
//
//     Personnel::ClockImport clock(*DM_WORKERS);
//     if (const auto failure = clock.load(reader)) show(*failure);
//     show(clock.import(PunchSource::Kind::Text, period).text());
class ClockImport
{
public:
    // The six functions of a clock (WInOutCodes.Numb).
    enum class Function {
        None = 0,
        In = 1,
        Out = 2,
        PermissionOut = 3,
        PermissionBack = 4,
        AssignmentOut = 5,
        AssignmentBack = 6,
    };

    // Why a punch was skipped.
    enum class Skip {
        UnknownCode,       // a function the import does not know
        UnknownEmployee,   // not a whole number above 0, or no such employee
        Unreadable,        // a date or time that cannot be read
        OutsidePeriod,
        BeforeHire,
        LeaveDay,
        SalaryMonth,       // the month of the day has a salary row
        Repeated,          // a second punch-in, a punch-out changing nothing
        NoDay,             // a punch-out without a day begun within 24 hours before it
        ForgottenPunchIn,  // a punch-out after a day that ended on its own date
        Refused,           // the attendance-day rule refused the day
    };

    // The days to import, both included; no dates: every date.
    struct Period
    {
        QDate first;
        QDate last;
    };

    struct Summary
    {
        int punches = 0;       // rows of the scratch table read
        int daysWritten = 0;   // days added or changed
        int daysOpen = 0;      // of them, days written without an end
        int permissions = 0;   // exit-permission rows added or changed
        int assignments = 0;   // assignment rows added or changed
        QMap<Skip, int> skips;

        int skipped() const;
        // The summary in words for the user, one line each, skips by kind with their counts.
        QString text() const;
    };

    explicit ClockImport(TDM_WORKERS &workers);

    // The name of the scratch table of the user `userCode`, a table of the connection's
    // temporary schema ("temp.").
    static QString tableName(const QString &userCode);
    QString table() const { return m_table; }
    // The caption of a skip kind in the summary.
    static QString skipCaption(Skip skip);

    // Replaces the rows of the scratch table (creating it when missing) with every punch of
    // `source`, in one transaction, writing each as the source reads it (the source is never
    // held whole in memory). Returns why the source could not be read; the scratch table is
    // then left as it was. Nothing when loaded.
    std::optional<QString> load(PunchSource &source);
    // The rows of the scratch table (0 when there is none).
    int loadedRows() const;

    // Imports the loaded punches, read as punches of `kind` ("I"/"O" for Access; the codes of
    // WInOutCodes for text), restricted to `period` when it has both dates, in one transaction.
    // Needs the attendance right ("Dawam"): throws RuleError without it, and what the file
    // throws (nothing is then written). Marks the scratch rows that produced a permission or
    // an assignment (Flag 1); DM_WORKERS.LastAttendanceDate becomes the last day written.
    Summary import(PunchSource::Kind kind, const std::optional<Period> &period = std::nullopt);

private:
    TDM_WORKERS &m_workers;
    Platform::Connection &m_connection;
    QString m_table;
};

} // namespace Personnel
