#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace Personnel {

// One punch of a time clock as a source gives it: the employee number, the function code and
// the date and time as they were written, and the date and time read from them (invalid when
// they could not be read). What the code means is decided by the import: "I" and "O" in an
// Access export, one of the codes of WInOutCodes in a text export.
struct ClockPunch
{
    int line = 0;          // the punch's row in the source, 1 for the first row of data
    QString employee;      // the employee number as written
    QString dateText;      // the date as written
    QString timeText;      // the time as written
    QString code;          // the function as written
    QDateTime when;        // the moment (wall-clock time, as UTC); invalid when unreadable
};

// A source of punches: an Access export of a time clock (MdbPunchReader), a text export
// (TextPunchReader), or rows a test provides. The import loads what a source reads into its
// scratch table and never reads the source again.
//
//     Personnel::TextPunchReader reader(path);
//     if (!reader.read([&](const Personnel::ClockPunch &punch) { keep(punch); }))
//         show(reader.error());
class PunchSource
{
public:
    enum class Kind { Access, Text };

    virtual ~PunchSource() = default;

    // How the codes of the punches are to be read: "I"/"O" (Access) or the clock's codes (Text).
    virtual Kind kind() const = 0;
    // Hands every punch of the source to `sink`, in the order of the source, as it reads them
    // (a source keeps no more than the line it reads). Returns false, with error() saying why in
    // words for the user, when the source cannot be read; punches handed over before a failure
    // are to be dropped by the caller.
    virtual bool read(const std::function<void(const ClockPunch &)> &sink) = 0;
    virtual QString error() const = 0;

    // Called now and then while a source is read, with the share of it read so far (0 to 100),
    // for a progress bar; sources that cannot tell never call it.
    std::function<void(int percent)> progress;
};

} // namespace Personnel
