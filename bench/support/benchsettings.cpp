/*
 * Reads the benchmarks' settings from the environment, runs them inside a Qt application, takes
 * memory figures from /proc and brackets instruction counting for callgrind. Counted goes back and
 * forth between counting and paused until done(), after which resume() does nothing; its two flags
 * let a repeated call pass without effect.
 */
#include "benchsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace Bench {

int setting(const char *name, int fallback)
{
    // An unset or non-numeric variable reads as 0, so it gives the fallback just as "0" or "-3"
    // does.
    const int fromEnvironment = qEnvironmentVariableIntValue(name);
    return fromEnvironment > 0 ? fromEnvironment : fallback;
}

int scale()
{
    return setting("DAFATIR_BENCH_SCALE", 1);
}

int employees(int fallback)
{
    return setting("DAFATIR_BENCH_EMPLOYEES", fallback);
}

int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DAFATIR_SHARE"))
        qputenv("DAFATIR_SHARE", DAFATIR_SHARE_DIR);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

namespace {

// The figure of `key` ("VmRSS:", "VmHWM:") in /proc/self/status, in MiB.
double statusMiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(int(qstrlen(key))).trimmed().split(' ').front().toDouble()
                    / 1024.0;
    return 0;
}

} // namespace

double residentMiB()
{
    return statusMiB("VmRSS:");
}

double residentPeakMiB()
{
    return statusMiB("VmHWM:");
}

void resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

Counted::Counted(benchmark::State &state, std::string name)
    : m_state(state)
    , m_name(std::move(name))
{
    resume();
}

// "Post" with the arguments 10 and 3 becomes "Post/10/3". The name is built before the other
// constructor starts counting, so this work stays out of the figures.
Counted::Counted(benchmark::State &state, const std::string &name,
                 std::initializer_list<long long> arguments)
    : Counted(state, [&] {
        std::string full = name;
        for (const long long argument : arguments)
            full += '/' + std::to_string(argument);
        return full;
    }())
{
}

Counted::~Counted()
{
    done();
}

void Counted::pause()
{
    if (!m_counting)
        return;
    m_counting = false;
#ifdef CALLGRIND_STOP_INSTRUMENTATION
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
}

void Counted::resume()
{
    if (m_counting || m_done)
        return;
    m_counting = true;
#ifdef CALLGRIND_START_INSTRUMENTATION
    CALLGRIND_START_INSTRUMENTATION;
#endif
}

void Counted::done()
{
    if (m_done)
        return;
    // Counting stops before the dump's name is put together, so that the string work is not
    // measured.
    pause();
    m_done = true;
#ifdef CALLGRIND_DUMP_STATS_AT
    const std::string dump = m_name + ' ' + std::to_string(m_state.iterations());
    CALLGRIND_DUMP_STATS_AT(dump.c_str());
#endif
}

} // namespace Bench
