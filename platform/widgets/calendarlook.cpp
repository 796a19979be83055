#include "calendarlook.h"

#include <QCalendarWidget>
#include <QTextCharFormat>

namespace Platform {

QLocale calendarLocale()
{
    // Arabic names of the Gregorian months, with the digits the program writes everywhere.
    return QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);
}

void applyCalendarLook(QCalendarWidget *calendar)
{
    // The locale first: changing it resets the first day of the week.
    calendar->setLocale(calendarLocale());
    calendar->setFirstDayOfWeek(Qt::Saturday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(true);
    const QTextCharFormat workday = calendar->weekdayTextFormat(Qt::Monday);
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        calendar->setWeekdayTextFormat(day, workday);
    QTextCharFormat restDay = workday;
    restDay.setForeground(QColor(Qt::red));
    restDay.setFontWeight(QFont::Bold);
    calendar->setWeekdayTextFormat(Qt::Friday, restDay);
}

} // namespace Platform
