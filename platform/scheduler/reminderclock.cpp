#include "reminderclock.h"

#include "schedulerstorage.h"

#include "platform/clock.h"
#include "platform/errors.h"

#include <algorithm>

namespace Platform {

namespace {

// A timer waits at most this long before looking again (the computer may have slept).
constexpr qint64 LongestWaitMs = 60 * 60 * 1000;

} // namespace

ReminderClock::ReminderClock(SchedulerStorage &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReminderClock::check);
    connect(&m_storage, &SchedulerStorage::changed, this, [this] {
        if (m_running)
            schedule();
    });
}

ReminderClock::~ReminderClock() = default;

QDateTime ReminderClock::currentTime() const
{
    return now ? now() : Platform::Clock::now();
}

void ReminderClock::start()
{
    m_running = true;
    check();
}

void ReminderClock::stop()
{
    m_running = false;
    m_timer.stop();
    m_next = QDateTime();
}

void ReminderClock::check()
{
    try {
        const QList<Occurrence> reminders = m_storage.dueReminders(currentTime());
        if (!reminders.isEmpty())
            emit due(reminders);
    } catch (const AppError &) {
        // A database that cannot be read now is tried again at the next check.
    }
    if (m_running)
        schedule();
}

void ReminderClock::schedule()
{
    m_timer.stop();
    const QDateTime at = currentTime();
    QDateTime next;
    try {
        next = m_storage.nextReminder(at);
    } catch (const AppError &) {
    }
    const qint64 wait = next.isValid() ? std::clamp(at.msecsTo(next), qint64(0), LongestWaitMs)
                                       : LongestWaitMs;
    m_next = at.addMSecs(wait);
    m_timer.start(int(wait));
}

} // namespace Platform
