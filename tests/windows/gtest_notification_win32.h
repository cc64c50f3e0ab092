#pragma once
// GoogleTest's Notification for the mingw-w64 win32 thread model, which has
// no std::mutex: a manual-reset event. Force-included into every GoogleTest
// translation unit of the Windows build (cmake/testing.cmake), before
// gtest-port.h, which then uses this one (GTEST_HAS_NOTIFICATION_).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace internal
}  // namespace testing
