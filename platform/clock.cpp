/*
 * Answers the time either from the system or from a set moment, adding the time elapsed since then
 * unless it is held. The setters and reset go through startAt, which replaces the one shared state
 * and raises the counter that generation reads. That state is made on first use and is touched
 * only under the mutex.
 */
#include "clock.h"

#include <QElapsedTimer>
#include <QMutex>

#include <atomic>

namespace Platform::Clock {

namespace {

// Where the clock stands: the system clock, or a moment set and the elapsed time since it was.
struct ClockState
{
    bool set = false;
    bool held = false;
    QDateTime start;
    QElapsedTimer since;
};

std::atomic<quint64> settings{0};

QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

QDateTime momentFromEnvironment()
{
    const QString text = qEnvironmentVariable("DAFATIR_CLOCK").trimmed();
    if (text.isEmpty())
        return {};
    QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            moment = QDateTime(day, QTime(10, 0));
    }
    return moment;
}

void startAt(ClockState &state, const QDateTime &moment, bool held)
{
    // An invalid moment, such as an unset variable gives, means the system clock, whatever held
    // says.
    state.set = moment.isValid();
    state.held = held;
    state.start = moment;
    state.since.start();
    ++settings;
}

// Call with the mutex held; it is not recursive, so nothing in here may call now().
ClockState &state()
{
    static ClockState clock = [] {
        ClockState first;
        startAt(first, momentFromEnvironment(), false);
        return first;
    }();
    return clock;
}

} // namespace

QDateTime now()
{
    QMutexLocker guard(&lock());
    const ClockState &clock = state();
    if (!clock.set)
        return QDateTime::currentDateTime();
    // A start of 10:00:00 read 1500 ms later gives 10:00:01.5, or still 10:00:00 when held.
    return clock.held ? clock.start : clock.start.addMSecs(clock.since.elapsed());
}

QDate today()
{
    return now().date();
}

QTime timeNow()
{
    return now().time();
}

void setNow(const QDateTime &moment)
{
    QMutexLocker guard(&lock());
    startAt(state(), moment, false);
}

void holdAt(const QDateTime &moment)
{
    QMutexLocker guard(&lock());
    startAt(state(), moment, true);
}

quint64 generation()
{
    return settings.load(std::memory_order_relaxed);
}

void reset()
{
    QMutexLocker guard(&lock());
    startAt(state(), momentFromEnvironment(), false);
}

} // namespace Platform::Clock
