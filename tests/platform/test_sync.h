#pragma once
// Deterministic synchronisation for tests, built from the platform layer
// (the Windows build may not use std::thread or std::mutex).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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

// Runs step(thread, round) for rounds 0..rounds-1 on each of `threads` threads
// started together, and joins them. A thread that spins for good (a livelocked
// lock) can't be joined: when no thread finishes a round for `stallMs`, the
// process ends with a failure and describe()'s text on stderr. That is a hang
// guard far beyond any normal round, not a time limit.
template <class Step, class Describe>
void runContended(int32_t threads, int32_t rounds, Step step, Describe describe,
                  uint32_t stallMs = 30000) {
  struct Shared {
    Step* step;
    int32_t rounds;
    Latch start{1};
    std::atomic<int64_t> progress{0};
    std::atomic<int32_t> finished{0};
  } shared{&step, rounds};
  struct Worker {
    Shared* shared;
    int32_t index;
    platform::Thread thread;
  };
  auto workers = std::make_unique<Worker[]>(static_cast<size_t>(threads));
  for (int32_t i = 0; i < threads; ++i) {
    workers[i].shared = &shared;
    workers[i].index = i;
    workers[i].thread.start(
        [](void* context) {
          auto* w = static_cast<Worker*>(context);
          w->shared->start.wait();
          for (int32_t r = 0; r < w->shared->rounds; ++r) {
            (*w->shared->step)(w->index, r);
            w->shared->progress.fetch_add(1, std::memory_order_relaxed);
          }
          w->shared->finished.fetch_add(1, std::memory_order_release);
        },
        &workers[i]);
  }
  shared.start.countDown();
  int64_t seen = -1;
  uint32_t idleMs = 0;
  while (shared.finished.load(std::memory_order_acquire) < threads) {
    platform::sleepMs(10);
    const int64_t now = shared.progress.load(std::memory_order_relaxed);
    idleMs = now == seen ? idleMs + 10 : 0;
    seen = now;
    if (idleMs >= stallMs) {
      std::fprintf(stderr, "no thread finished a round for %u ms (%lld of %lld done): %s\n",
                   stallMs, static_cast<long long>(now), static_cast<long long>(threads) * rounds,
                   std::string(describe()).c_str());
      std::fflush(stderr);
      std::_Exit(EXIT_FAILURE);  // the spinning threads can't be joined
    }
  }
  for (int32_t i = 0; i < threads; ++i) workers[i].thread.join();
}

}  // namespace testsync
