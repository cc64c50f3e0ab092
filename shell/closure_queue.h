#pragma once
// Closures handed from any thread to one thread that runs them (the window's
// user-interface thread), in the order they came. The owner's wake call tells
// that thread to drain the queue; it is made with the queue's lock held, for
// a closure that found the queue empty or by a drain that left closures for
// the next one, and never after close().
#include <deque>
#include <functional>

#include "platform/critical_section.h"

class ClosureQueue {
 public:
  using Closure = std::function<void()>;

  explicit ClosureQueue(std::function<void()> wake) : wake_(std::move(wake)) {}
  ClosureQueue(const ClosureQueue&) = delete;
  ClosureQueue& operator=(const ClosureQueue&) = delete;

  // Any thread. Queues the closure and answers true, or drops it at once
  // (destroys it without running it) and answers false once closed.
  bool post(Closure closure);
  // The draining thread: runs, one at a time, the closures queued when it
  // was called, so the thread's message loop gets its turn between one wake's
  // closures and those posted meanwhile; for those it wakes the thread again
  // and answers true. A closure that drains again keeps the order.
  bool drain();
  // Drops every queued closure and refuses later ones. Once it returns, no
  // wake call is in progress or to come.
  void close();

 private:
  bool takeNext(Closure& next);

  platform::CriticalSection lock_;
  std::deque<Closure> closures_;
  bool closed_ = false;
  std::function<void()> wake_;
};
