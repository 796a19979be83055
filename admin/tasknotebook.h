#pragma once

#include "platform/scheduler/schedulerevent.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Platform {
class Dataset;
class Report;
class SchedulerStorage;
} // namespace Platform

namespace Admin {

// The task notebook's rules apart from its window: which notes a printed list, today's preview
// and the launcher's reminder check take, the rows of the printed lists, and the sums the year
// calendar asks for. The notes live in the table cxSchedulerTable of the notebook's database
// (TDm1F::DBConn), read through a Platform::SchedulerStorage.
namespace TaskNotebook {

inline constexpr const char *TableName = "cxSchedulerTable";

// The weekday name a list shows for a date: "الأحد", "الأثنين", "الثلاثاء", "الأربعاء",
// "الخميس", "الجمعة " (with its trailing blank), "السبت".
QString DayName(const QDate &date);

// The notes of the days `first` to `last` (from 00:00:00 to 23:59:59): every note that takes
// place on those days, with a reminder or without, every occurrence of a recurring note that
// does, and every note whose reminder falls on them; in order of start. Nothing when `last`
// is before `first`.
QList<Platform::Occurrence> notesOfPeriod(Platform::SchedulerStorage &storage, const QDate &first,
                                          const QDate &last);
// Every note: single notes, recurring notes once each and occurrences changed on their own.
QList<Platform::Occurrence> allNotes(Platform::SchedulerStorage &storage);

// Puts the rows of a printed list into `dataset` (a query of the notebook's connection, which
// the caller opens): one row per note with Num (1, 2, ...), DayName, ReminderDate, Start,
// Finish, Caption, Location and Message, dates written yyyy/mm/dd and times HH:mm.
void setListRows(Platform::Dataset &dataset, const QList<Platform::Occurrence> &notes);

// The weekday of the first day of a month, 1 for Sunday to 7 for Saturday.
int StartOfMonth(int month, int year);
// The days of a month; February has 29 in years divisible by 4, except the centuries not
// divisible by 400.
int DaysInMonth(int month, int year);
// The background colour of a day of the calendar: white for every date.
QString DayColor(int day, int month, int year);
// Makes the three functions above callable from a report's expressions.
void registerCalendarFunctions(Platform::Report &report);

} // namespace TaskNotebook
} // namespace Admin
