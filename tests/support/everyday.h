#pragma once

// The status bar of a main window on every day: its weekday and clock panels read the program's
// clock, and must show their texts whole whatever the day and time.

#include "platform/clock.h"
#include "platform/widgets/clockpanels.h"
#include "tests/support/windowfit.h"

#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QStringList>

namespace TestSupport {

// Each day of a week at ten, and moments whose date and time repeat one digit as far as a date
// allows (the widest digit of a font is one of them).
inline QList<QDateTime> everyDayAndEveryDigit()
{
    QList<QDateTime> moments;
    for (int day = 14; day <= 20; ++day)
        moments.append(QDateTime(QDate(2026, 12, day), QTime(10, 0)));
    for (int digit = 0; digit <= 9; ++digit) {
        const int twice = digit * 11;
        const int day = digit == 0 ? 10 : (twice <= 28 ? twice : 20 + digit);
        const QDate date(2000 + twice, digit == 0 ? 10 : digit, day);
        const QTime time(twice <= 23 ? twice : digit, twice <= 59 ? twice : digit,
                         twice <= 59 ? twice : digit);
        moments.append(QDateTime(date, time));
    }
    return moments;
}

// The texts of `window`'s weekday and clock panels cut at any of those moments, each as
// "date: text"; the clock is given back to its setting after.
inline QStringList statusBarCutOnSomeDay(QMainWindow &window)
{
    QStringList cut;
    auto *clock = window.statusBar()->findChild<Platform::ClockPanels *>();
    if (!clock)
        return {QStringLiteral("no clock panels")};
    for (const QDateTime &moment : everyDayAndEveryDigit()) {
        Platform::Clock::holdAt(moment);
        clock->refresh();
        for (const QLabel *label : {clock->dayPanel(), clock->clockPanel()})
            if (labelCutShort(*label))
                cut.append(moment.toString(Qt::ISODate) + QStringLiteral(": ") + label->text());
    }
    Platform::Clock::reset();
    clock->refresh();
    return cut;
}

} // namespace TestSupport
