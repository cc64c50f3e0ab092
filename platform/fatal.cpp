#include "platform/fatal.h"

#include <cstdlib>

namespace platform {

void exitOutOfMemory() { std::exit(-1); }

void* allocateOrExit(std::size_t size) {
  // malloc(0) may answer null without being out of memory.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) exitOutOfMemory();
  return p;
}

}  // namespace platform
