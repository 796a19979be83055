#pragma once

#include "schedulerevent.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace Platform {

class SchedulerStorage;

// Announces reminders as they fall due. It sleeps until the next pending reminder of the
// storage (a timer set for that moment, looked up again whenever the storage changes) and then
// emits due() with every reminder due at that moment. Dismissing or snoozing through the
// storage moves it on.
//
//     Platform::ReminderClock clock(storage);
//     connect(&clock, &Platform::ReminderClock::due, remindersWindow, &RemindersWindow::show...);
//     clock.start();
class ReminderClock : public QObject
{
    Q_OBJECT

public:
    explicit ReminderClock(SchedulerStorage &storage, QObject *parent = nullptr);
    ~ReminderClock() override;

    // The time reminders are reckoned from (the clock; tests set their own).
    std::function<QDateTime()> now;

    // Checks at once, then follows the storage.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // Emits due() when reminders are due now and sets the timer for the next one.
    void check();
    // When the timer fires next; invalid while nothing is pending.
    QDateTime nextCheck() const { return m_next; }

signals:
    void due(const QList<Platform::Occurrence> &reminders);

private:
    QDateTime currentTime() const;
    void schedule();

    SchedulerStorage &m_storage;
    QTimer m_timer;
    QDateTime m_next;
    bool m_running = false;
};

} // namespace Platform
