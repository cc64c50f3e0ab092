#pragma once
// Native threads (CreateThread on Windows, pthreads elsewhere). The mingw-w64
// build uses the win32 thread model, so portable code never uses std::thread.
#include <cstdint>

namespace platform {

using ThreadProc = void (*)(void* context);

class Thread {
 public:
  Thread() = default;
  ~Thread();  // joins a thread that is still joinable
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread at once; false when it could not be created.
  bool start(ThreadProc proc, void* context);
  // Waits for the thread to end and releases its handle; no-op when not started.
  void join();
  bool joinable() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
  void* start_ = nullptr;  // heap block with proc + context (posix)
};

void sleepMs(uint32_t milliseconds);
// A small stable number for the calling thread (for tests and diagnostics).
uint64_t currentThreadId();

}  // namespace platform
