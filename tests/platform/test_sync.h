#pragma once
// Deterministic synchronisation for tests, built from the platform layer
// (the Windows build may not use std::thread or std::mutex).
#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/gate.h"
#include "platform/thread.h"

namespace testsync {

// wait() returns once countDown() has been called `count` times, from any threads.
class Latch {
 public:
  explicit Latch(int32_t count = 1) : count_(count) {
    if (count > 0) gate_.enter();
  }
  void countDown() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) gate_.leave();
  }
  void wait() {
    gate_.enter();
    gate_.leave();
  }
  bool done() const { return count_.load(std::memory_order_acquire) <= 0; }

 private:
  std::atomic<int32_t> count_;
  platform::Gate gate_;
};

// Runs a callable on a platform thread; the destructor joins.
template <class F>
class RunOnThread {
 public:
  explicit RunOnThread(F f) : f_(std::move(f)) {
    started_ = thread_.start([](void* self) { static_cast<RunOnThread*>(self)->f_(); }, this);
  }
  ~RunOnThread() { thread_.join(); }
  RunOnThread(const RunOnThread&) = delete;
  RunOnThread& operator=(const RunOnThread&) = delete;

  bool started() const { return started_; }
  void join() { thread_.join(); }

 private:
  F f_;
  platform::Thread thread_;
  bool started_ = false;
};

}  // namespace testsync
