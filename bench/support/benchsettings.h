#pragma once

// The settings every benchmark program reads from its environment, and the start of a program.

namespace Bench {

// The whole number in the environment variable `name` when it is above 0, else `fallback`.
int setting(const char *name, int fallback);
// How many times smaller the generated company is: DAFATIR_BENCH_SCALE, 1 when it is not set.
int scale();
// How many employees the generated company has: DAFATIR_BENCH_EMPLOYEES, else `fallback`.
int employees(int fallback);

// Runs the benchmarks named on the command line in a Qt application without a display, the
// program's share folder being the build's unless DAFATIR_SHARE names another. Returns the
// program's exit code.
int runBenchmarks(int argc, char **argv);

} // namespace Bench
