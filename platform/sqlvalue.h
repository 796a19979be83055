#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

struct sqlite3_stmt;

namespace Platform {

// The one stored form of dates and times, shared by every table and every query:
//   a date             "yyyy-MM-dd"
//   a date and time    "yyyy-MM-dd HH:mm:ss"   (a date-time at midnight is stored as a date)
//   a time of day      "HH:mm:ss"
// These sort and compare correctly as text in SQL and are understood by SQLite's date
// functions. Locale text never reaches the database.
namespace SqlValue {

QString dateText(const QDate &date);
QString dateTimeText(const QDateTime &dateTime);
QString timeText(const QTime &time);

// Converts a value into what is stored: dates to their text form, booleans to 0/1,
// everything else unchanged.
QVariant toStorage(const QVariant &value);

// Reads a stored date, date-time or time text back into a QDate, QDateTime or QTime;
// anything else is returned unchanged.
QVariant dateFromStorage(const QVariant &stored);
// The same for a stored text given as its UTF-8 bytes (read without making a QString first).
QVariant dateFromUtf8(const char *text, int size);

// Binds `value` (after toStorage) to parameter `index` (1-based) of a prepared statement.
// Returns the SQLite result code.
int bind(sqlite3_stmt *statement, int index, const QVariant &value);

// Reads column `column` of the current result row as a QVariant: integers as qlonglong,
// reals as double, text as QString, blobs as QByteArray, NULL as an invalid QVariant.
QVariant column(sqlite3_stmt *statement, int column);

} // namespace SqlValue
} // namespace Platform
