#include "calendarlook.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QTableView>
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
    // The day grid's smallest cells follow the font and would make the calendar very wide.
    if (auto *days = calendar->findChild<QTableView *>()) {
        days->horizontalHeader()->setMinimumSectionSize(30);
        days->verticalHeader()->setMinimumSectionSize(20);
    }
}

} // namespace Platform
