#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTime>

namespace Platform {

// How the scheduler's views show the calendar: the week, the working days and hours, what each
// view shows, whether events may overlap, and the look. The control (SchedulerControl) holds
// one and repaints its views when it changes.
struct SchedulerSettings
{
    enum class Look { Flat, Standard, UltraFlat, Office2003 };

    int firstDayOfWeek = Qt::Friday;
    QList<int> workingDays = {Qt::Saturday, Qt::Sunday, Qt::Monday, Qt::Tuesday, Qt::Wednesday,
                              Qt::Thursday};
    QTime workStart = QTime(8, 0);
    QTime workFinish = QTime(17, 0);
    int minutesPerSlot = 30;

    // Day view: all-day events in a band above the hours; times written on every event; only
    // the working hours; minutes on the time ruler.
    bool dayAllDayArea = true;
    bool dayShowTimes = false;
    bool dayWorkingHoursOnly = false;
    bool dayRulerMinutes = false;
    // Week view: the days in one column instead of two.
    bool weekOneColumn = false;
    // Time grid: only the working hours of the working days.
    bool timeGridWorkingOnly = false;
    // Year view: only all-day events.
    bool yearAllDayOnly = false;
    // Whether an event may take the time of another one.
    bool allowOverlap = true;

    Look look = Look::Standard;
    bool nativeStyle = false;

    bool isWorkingDay(int dayOfWeek) const { return workingDays.contains(dayOfWeek); }
};

// The labels an event may carry: a colour (as stored in LabelColor) and its name.
struct SchedulerLabel
{
    int color;
    const char *name;
};

inline const QList<SchedulerLabel> &schedulerLabels()
{
    static const QList<SchedulerLabel> labels = {
        {0, "بلا تصنيف"},          {0xFFC2BE, "مهم"},       {0xA8D5FF, "عمل"},
        {0xC1F49C, "شخصي"},        {0xF3E4C7, "إجازة"},     {0xF4CE93, "يجب الحضور"},
        {0xC7F4FF, "يحتاج تحضير"}, {0xCFDB98, "عيد ميلاد"}, {0xE0CFE9, "ذكرى سنوية"},
        {0x8DC6B7, "مكالمة هاتفية"},
    };
    return labels;
}

} // namespace Platform
