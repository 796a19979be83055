#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class TDM_WORKERS;

namespace Personnel {

// The saves of leave that write more than one row, each in one transaction: a leave of one
// employee saved or deleted with the attendance days it writes or takes away and the rebuild
// of the employee's days used, and one leave for a list of employees. They work on the personnel
// data module's leave dataset TWHOLDAY, whose post runs the leave rules (rights, day count,
// first type, refusals of the period: LeaveRules::saveRefusal). Whether leave goes into
// attendance is the caller's to say (the payroll option RecordHolInDawam, read by the window).
//
//     Personnel::LeaveEntry entry(*DM_WORKERS);
//     entry.saveLeave(recordInAttendance);   // throws RuleError; nothing is then written
class LeaveEntry
{
public:
    // One leave for a list of employees (the second page of the leave window).
    struct ForAll
    {
        QList<qint64> numbers;
        int type = 0;
        QDate first;
        QDate last;
        QString note;
        bool intoAttendance = false;
    };

    // An employee the leave for all was not given to, and why.
    struct Refusal
    {
        qint64 number = 0;
        QString message;
    };

    explicit LeaveEntry(TDM_WORKERS &workers);

    // True when the leave of employee `number` over the period shares no day with another of
    // his leaves (the leave `ownSerial` not counted); otherwise shows the overlap message and
    // answers false. Writes nothing.
    static bool holcheck(qint64 number, const QDate &first, const QDate &last,
                         qint64 ownSerial = 0);

    // Saves the leave TWHOLDAY is editing, in one transaction: the post (with its rules), then,
    // for an edited leave, what it wrote into attendance on days it no longer covers is taken
    // away (days without work deleted, marks cleared) and the days it still covers take its new
    // type; with `intoAttendance` its days are written into attendance; last the days used of
    // the employee (and of the employee it belonged to before) are rebuilt. Throws RuleError or
    // DatabaseError; nothing is then written and the row stays in edit.
    void saveLeave(bool intoAttendance);

    // Deletes the current leave of TWHOLDAY with the attendance days it wrote and rebuilds the
    // employee's days used, in one transaction. Throws RuleError (no right) or DatabaseError.
    void deleteLeave();

    // Gives the leave to each employee of the list in one transaction and rebuilds each one's
    // days used. A period that is not whole and in order (or no leave type) is refused before
    // any row with the message thrown as RuleError. An employee hired after the first day, one
    // with an overlapping leave and one with a worked attendance day in the period is skipped
    // and listed once in the answer, in list order.
    QList<Refusal> saveForAll(const ForAll &request, int *saved = nullptr);

private:
    TDM_WORKERS &m_workers;
};

} // namespace Personnel
