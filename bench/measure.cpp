/*
 * Implements the clocks and summaries declared in measure.h, using the steady clock, the process
 * CPU clock and /proc.
 */
#include "measure.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace bench {

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double processCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double emptyIntervalCpuMilliseconds() {
  // Computed on the first call only; 1001 samples give an odd count, so the median is a single
  // sample, not an average of two.
  static const double overhead = [] {
    std::vector<double> samples;
    for (int i = 0; i < 1001; ++i) {
      const double cpuStart = processCpuMilliseconds();
      const auto start = Clock::now();
      millisecondsSince(start);
      samples.push_back(processCpuMilliseconds() - cpuStart);
    }
    return median(samples);
  }();
  return overhead;
}

long processResidentKiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long size = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  // The second statm field counts resident pages; with 4096-byte pages each one adds 4 KiB.
  return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

double median(std::vector<double> v) {
  // An empty list gives 0 instead of indexing an empty vector; least does the same.
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double least(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

}  // namespace bench
