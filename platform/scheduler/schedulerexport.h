#pragma once

#include "schedulerevent.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Platform {

// Writes the events of a scheduler to a file for other programs: an Excel workbook, plain text
// (one line per event, values separated by tabs), a web page (a right-to-left table) or XML.
// Every format has the same columns: subject, start, end, all day, place, note, reminder,
// recurrence, state. A series is written once, with its rule in words. An event without a
// subject is written as "Event N", N its place in the list.
namespace SchedulerExport {

enum class Format { Excel, Text, Html, Xml };

// The file-name suffix of a format ("xlsx", "txt", "html", "xml").
QString suffix(Format format);
// The column titles.
QStringList titles();
// The values of one event, as written.
QStringList values(const SchedulerEvent &event, int number);

// Writes `events` to `path`, replacing a file of that name. Throws AppError when the file
// cannot be written.
void write(const QList<SchedulerEvent> &events, Format format, const QString &path);

} // namespace SchedulerExport
} // namespace Platform
