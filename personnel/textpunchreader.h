#pragma once

#include "personnel/punchsource.h"

#include "platform/regularfile.h"

#include <QDate>
#include <QTime>

namespace Personnel {

// The punches of a time clock's text export: a header row, then one punch a line, its fields
// separated by commas (or by tabs when the header holds a tab; a field between double quotes
// may hold either) and taken by position: the third field is the employee number, the fifth
// the date (month first: M/D/YYYY, leading zeros optional), the sixth the time (H:MM with
// optional seconds, optionally AM/PM) and the eighth the function code. Other fields are not
// read. A line whose date or time cannot be read is still handed over, its moment invalid, but
// a file in which not one line is a punch (an employee number, a readable date and time and a
// function code), or whose first thousand lines hold none, is refused as no export of a clock
// and has nothing handed over.
//
// The file is read as a stream, one line at a time, each punch handed over as its line is read,
// so that memory does not grow with the file. A file larger than MaxFileBytes, or with a line
// longer than MaxLineBytes, is no export of a clock either and is refused (the first before
// anything is read).
//
//     Personnel::TextPunchReader reader(QStringLiteral("/media/clock/punches.txt"));
class TextPunchReader : public PunchSource
{
public:
    // The largest export read: some two million punches, years of a large firm's clocks.
    static constexpr qint64 MaxFileBytes =
        Platform::maxFileBytes(Platform::FileKind::ClockPunches);
    // The longest line read: a clock's line of nine fields holds a few dozen characters.
    static constexpr qint64 MaxLineBytes = 4096;

    explicit TextPunchReader(const QString &path);

    Kind kind() const override { return Kind::Text; }
    // Reads the file (in the encoding of its byte-order mark, else each line in UTF-8, else in
    // the Arabic Windows code page), reporting its progress by the bytes read. Fails when it is
    // missing, unreadable, too large, has no header row, a line too long or no punch (nothing
    // is handed over before its first punch).
    bool read(const std::function<void(const ClockPunch &)> &sink) override;
    QString error() const override { return m_error; }

    // The date of a clock's text: month, day and a four-digit year separated by slashes (the
    // first such date in the text, so that a time after it does no harm), or a year-first
    // date with dashes; invalid when there is none or it is no real date.
    static QDate clockDate(const QString &text);
    // The time of a clock's text: hours and minutes with optional seconds, 12-hour times
    // marked AM/PM (or ص/م); invalid when there is none or it is no real time.
    static QTime clockTime(const QString &text);
    // The fields of one line, split at `separator` outside double quotes ("" inside quotes is
    // one quote).
    static QStringList fields(const QString &line, QChar separator);

private:
    QString m_path;
    QString m_error;
};

} // namespace Personnel
