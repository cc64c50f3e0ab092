#pragma once
// The process's resident memory, as the kernel counts it (/proc/self/statm).
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace e2e {

inline std::int64_t residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t totalPages = 0, residentPages = 0;
  if (!(statm >> totalPages >> residentPages)) return -1;
  return residentPages * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace e2e
