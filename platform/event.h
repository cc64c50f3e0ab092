#pragma once
// An auto-reset event: set() wakes one waiter, or the next one to wait when
// none is waiting, and is used up by that wake. Any thread may set it.
#include <cstdint>

namespace platform {

class Event {
 public:
  Event();
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  // Waits until the event is set, then clears it.
  void wait();
  // As wait, for at most `milliseconds`; false when the time ran out first.
  bool waitFor(uint32_t milliseconds);

 private:
  alignas(16) unsigned char storage_[128];  // the native event, opaque here
};

}  // namespace platform
