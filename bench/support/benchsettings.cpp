#include "benchsettings.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace Bench {

int setting(const char *name, int fallback)
{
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

} // namespace Bench
