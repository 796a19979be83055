#pragma once

#include <QFile>
#include <QtGlobal>

// The process's peak resident memory, for tests that show a routine keeps its memory bounded
// whatever its input claims: reset the peak, run the routine, read the peak.
namespace TestSupport {

// Starts measuring afresh: the peak becomes what is resident now (Linux's clear_refs). Where
// the peak cannot be reset, it keeps what it was, and a growth measured from it is never
// larger than the real one.
inline void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The peak resident memory since the start or the last reset, in kilobytes (VmHWM of
// /proc/self/status); 0 where the system does not tell.
inline qint64 peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace TestSupport
