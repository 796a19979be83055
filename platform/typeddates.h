#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace Platform {

// Dates and times as a person types them, read the one way by the date and time boxes, the
// grids' date and time cells and the conversion of a text into a date field. Digits may be Latin,
// Arabic-Indic or Persian (see typeddigits.h); spaces around the text do not count.

// A date typed day first: "13/12/2026", "1/3/2026", "13/12/26", with "/", "-", "." or "\" between
// day, month and year, or the digits alone, "13122026" or "131226". The stored form
// "2026-12-13" (four digits first) is read as year, month and day. A year of two digits is taken
// in the century that puts it at most 20 years after the current year ("26" is 2026, "75" is
// 1975). Returns the date, a null QDate for an empty text (no date), and nothing when the text
// is not a date that exists ("31/02/2026", "32/01/2026", "13/12", a year before 1900).
std::optional<QDate> readTypedDate(const QString &typed);

// A time of day typed as hours and minutes, with or without seconds, ":" between them: "18:00",
// "8:30", "08:30:15", or the four digits of hours and minutes alone, "0900". Returns the time, a
// null QTime for an empty text, and nothing when the text is not a time of day ("24:00", "8:5",
// "18.00", "900", "2400").
std::optional<QTime> readTypedTime(const QString &typed);

// The messages that refuse a typed date or time, quoting what was typed and saying how to type
// it.
QString typedDateRefusal(const QString &typed);
QString typedTimeRefusal(const QString &typed);

} // namespace Platform
