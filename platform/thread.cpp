#include "platform/thread.h"

#include <atomic>

namespace platform {

Thread::~Thread() { join(); }

uint64_t currentThreadId() {
  // Numbers are handed out on first use and never reused, unlike the system's
  // thread ids, so a thread that started after another one ended is told apart.
  static std::atomic<uint64_t> next{1};
  thread_local const uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

}  // namespace platform
