#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace Platform::Clock {

// The program's one clock: every default date, "today" of a report, stamp of a saved row and
// weekday of a status bar reads it, never the system clock directly, so that a test can set the
// day it needs and a run gives the same result on any day.
//
// By default it is the system clock. When the environment holds DAFATIR_CLOCK with a moment
// ("2026-12-17T10:00:00" or a date alone, "2026-12-17") when the clock is first read, the clock
// starts at that moment and runs on from there at the real pace; the test programs set it, and
// programs they start inherit it.

// The current moment, date and time of day.
QDateTime now();
QDate today();
QTime timeNow();

// Sets the clock to the moment given; it runs on from there. Used by tests.
void setNow(const QDateTime &moment);

// Sets the clock to the moment given and holds it there until it is set again. Used by tests
// that compare texts showing the seconds.
void holdAt(const QDateTime &moment);

// A number that changes each time the clock is set or reset: a cache of today's date (read
// once a second in a long list) is kept only while it stays the same.
quint64 generation();

// Gives the clock back to the system (or to DAFATIR_CLOCK when the environment holds it).
void reset();

} // namespace Platform::Clock
