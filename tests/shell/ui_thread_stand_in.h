#pragma once
// A thread that stands for the user-interface thread in the unit tests: it
// drains a ClosureQueue whenever the queue wakes it, until stopped.
#include <atomic>
#include <cstdint>

#include "platform/event.h"
#include "platform/thread.h"
#include "shell/closure_queue.h"

namespace steps_test {

class UiThreadStandIn {
 public:
  UiThreadStandIn() { thread_.start(&UiThreadStandIn::run, this); }
  ~UiThreadStandIn() { stop(); }
  UiThreadStandIn(const UiThreadStandIn&) = delete;
  UiThreadStandIn& operator=(const UiThreadStandIn&) = delete;

  ClosureQueue& queue() { return queue_; }
  // Runs what is still queued, then ends the thread.
  void stop() {
    stopping_ = true;
    woken_.set();
    thread_.join();
  }
  // platform::currentThreadId of the draining thread, once it has drained.
  uint64_t threadId() const { return threadId_.load(); }

 private:
  static void run(void* self) {
    auto* ui = static_cast<UiThreadStandIn*>(self);
    ui->threadId_ = platform::currentThreadId();
    while (!ui->stopping_) {
      ui->woken_.wait();
      ui->queue_.drain();
    }
    while (ui->queue_.drain()) {
    }
  }

  platform::Event woken_;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> threadId_{0};
  ClosureQueue queue_{[this] { woken_.set(); }};
  platform::Thread thread_;
};

}  // namespace steps_test
