#pragma once
// The closures other threads hand to the user-interface thread, run there by
// its message loop in the order they came (Qt: a queued call to a receiver
// object; Windows: a private message to a message-only window). Made and
// destroyed on the user-interface thread; what is still queued when it goes
// is dropped, never run. Native part per platform: ui_thread_queue_qt.cpp,
// ui_thread_queue_win32.cpp. A message-only window that can't be made ends the
// process as memory running out does (platform/fatal.h).
#include <memory>

#include "shell/closure_queue.h"

class UiThreadQueue {
 public:
  UiThreadQueue();
  ~UiThreadQueue();
  UiThreadQueue(const UiThreadQueue&) = delete;
  UiThreadQueue& operator=(const UiThreadQueue&) = delete;

  ClosureQueue& closures() { return closures_; }

  struct Native;

 private:
  void wake();  // platform

  std::unique_ptr<Native> native_;
  ClosureQueue closures_{[this] { wake(); }};
};
