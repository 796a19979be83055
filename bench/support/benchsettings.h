#pragma once

#include <initializer_list>
#include <string>

namespace benchmark {
class State;
}

// The settings every benchmark program reads from its environment, the start of a program, and
// the counting of a benchmark's instructions under callgrind.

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

// The process's resident memory now and its high-water mark, in MiB (from /proc/self/status),
// and the mark started afresh from what the process holds now, so that the peak of one part
// of a run can be read as its rise over the start.
double residentMiB();
double residentPeakMiB();
void resetResidentPeak();

// The instructions of a benchmark's measured part, counted when the program runs under callgrind
// with instrumentation off at the start (bench/count-instructions.sh), for figures that do not
// move with the machine's load: counting starts when the Counted is made, right before the
// benchmark's loop, stops on pause() (the untimed steps of an iteration) and goes on on resume(),
// and done() (after the loop) writes what was counted under `name` with the run's iterations.
// Without valgrind nothing happens.
class Counted
{
public:
    Counted(benchmark::State &state, std::string name);
    // `name` followed by the arguments of the run, as the benchmark's own name shows them.
    Counted(benchmark::State &state, const std::string &name,
            std::initializer_list<long long> arguments);
    ~Counted();
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;

    void pause();
    void resume();
    void done();

private:
    benchmark::State &m_state;
    std::string m_name;
    bool m_counting = false;
    bool m_done = false;
};

} // namespace Bench
