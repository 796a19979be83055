#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;
class QStatusBar;

namespace Platform {

// The two panels of a main window's status bar that show the weekday and the date and time,
// read from the program's clock (platform/clock.h) and refreshed every second. Each panel is as
// wide as the widest text it can show in its own font, whatever the day: the longest weekday
// name, and a date and time written with the widest digit.
//
//     m_clock = new ClockPanels(statusBar());   // adds the clock panel, then the day panel
class ClockPanels : public QObject
{
    Q_OBJECT

public:
    explicit ClockPanels(QStatusBar *bar);

    // The weekday's name as the status bar shows it, Sunday first ("الخميس" for a Thursday).
    static QString weekdayName(const QDate &date);
    // The date and time as the clock panel shows it, "17/12/2026  10:00:00".
    static QString clockText(const QDateTime &moment);

    QLabel *clockPanel() const { return m_clockPanel; }
    QLabel *dayPanel() const { return m_dayPanel; }

    // Shows the clock's moment now and fits both panels to their widest texts again.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitWidths();

    QLabel *m_clockPanel = nullptr;
    QLabel *m_dayPanel = nullptr;
    QTimer m_timer;
};

} // namespace Platform
