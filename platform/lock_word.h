#pragma once
// The spinning lock word of an event binding: 1 = free, 0 = held.
#include <atomic>
#include <cstdint>

namespace platform {

inline void cpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

class LockWord {
 public:
  // Decrement; reaching 0 means we hold it. Otherwise pause until it reads
  // above 0 and retry. A failed decrement is never undone: only release()
  // makes the word positive, so at most one decrement after each release
  // reaches 0, and an undo landing after a release would free the word twice.
  void take() {
    while (word_.fetch_sub(1, std::memory_order_acquire) != 1) {
      do {
        cpuPause();
      } while (word_.load(std::memory_order_relaxed) <= 0);
    }
  }
  // Stores 1 whatever the waiters have counted down meanwhile.
  void release() { word_.store(1, std::memory_order_release); }
  intptr_t value() const { return word_.load(std::memory_order_relaxed); }

 private:
  std::atomic<intptr_t> word_{1};
};

class LockWordGuard {
 public:
  explicit LockWordGuard(LockWord& w) : w_(w) { w_.take(); }
  ~LockWordGuard() { w_.release(); }
  LockWordGuard(const LockWordGuard&) = delete;
  LockWordGuard& operator=(const LockWordGuard&) = delete;

 private:
  LockWord& w_;
};

}  // namespace platform
