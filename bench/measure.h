#pragma once
// Clocks and summaries shared by the benchmarks.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);
// CPU time of this whole process (every thread), from the scheduler's own
// count: exact even for a run of a millisecond, unlike getrusage's ticks.
// Each reading is a system call (about 2.5 us on a VM), against some 30 ns for
// the steady clock: intervals much shorter than a millisecond are timed on
// the wall clock only.
double processCpuMilliseconds();
// What a timed interval with nothing in it costs in CPU time (the clock reads
// themselves): measured once, subtracted from every Series CPU sample.
double emptyIntervalCpuMilliseconds();

// This process's resident memory in KiB, as the kernel counts it
// (/proc/self/statm); -1 when it can't be read.
long processResidentKiB();

double median(std::vector<double> v);
double least(const std::vector<double>& v);

// Wall and client CPU time of repeated runs of one thing, in milliseconds.
struct Series {
  std::vector<double> wall, cpu;

  void add(double wallMs, double cpuMs) {
    wall.push_back(wallMs);
    cpu.push_back(cpuMs);
  }
  // Times `run`, which answers whether it succeeded.
  template <class F>
  bool time(F run) {
    const double overhead = emptyIntervalCpuMilliseconds();
    const double cpuStart = processCpuMilliseconds();
    const auto start = Clock::now();
    const bool ok = run();
    const double wallMs = millisecondsSince(start);
    add(wallMs, std::max(0.0, processCpuMilliseconds() - cpuStart - overhead));
    return ok;
  }
};

}  // namespace bench
