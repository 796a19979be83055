#pragma once

#include <QLocale>

class QCalendarWidget;

namespace Platform {

// The look of every month calendar of the program (the date box's drop-down, the calendar
// window): month and day names in Arabic with the program's Latin digits, the week from
// Saturday to Friday, and Friday, the rest day, in bold red as the attendance grids mark it
// (Saturday and Sunday are working days). The calendar is laid out the way its window is, right
// to left in the program's windows: the days run from the right, and the arrow that turns to the
// next month is the one on the left, pointing left.
void applyCalendarLook(QCalendarWidget *calendar);

// The locale of the calendars' names: Arabic, with Latin digits.
QLocale calendarLocale();

} // namespace Platform
