#pragma once
// Closures handed from any thread to one thread that runs them (the window's
// user-interface thread), in the order they came. The owner's wake call tells
// that thread to drain the queue; it is made with the queue's lock held, only
// for a closure that found the queue empty, and never after close().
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
  // The draining thread: runs the queued closures one at a time until none
  // is left, those posted meanwhile included; a closure that drains again
  // keeps the order.
  void drain();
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
