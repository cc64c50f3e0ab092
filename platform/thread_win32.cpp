/*
 * Runs Thread on Win32. start passes the procedure and context to CreateThread's trampoline in a
 * heap StartBlock and keeps the thread handle in handle_. join waits without a time limit, closes
 * the handle and only then frees the block, which the thread may read until it ends.
 */
#include <windows.h>

#include <new>

#include "platform/thread.h"

namespace platform {

namespace {

struct StartBlock {
  ThreadProc proc;
  void* context;
};

DWORD WINAPI trampoline(LPVOID arg) {
  auto* block = static_cast<StartBlock*>(arg);
  block->proc(block->context);
  return 0;
}

}  // namespace

bool Thread::start(ThreadProc proc, void* context) {
  if (joinable()) return false;
  auto* block = new (std::nothrow) StartBlock{proc, context};
  if (block == nullptr) return false;
  // No security attributes, default stack, runs at once.
  HANDLE h = CreateThread(nullptr, 0, &trampoline, block, 0, nullptr);
  if (h == nullptr) {
    delete block;
    return false;
  }
  start_ = block;
  handle_ = h;
  return true;
}

void Thread::join() {
  if (!joinable()) return;
  WaitForSingleObject(static_cast<HANDLE>(handle_), INFINITE);
  CloseHandle(static_cast<HANDLE>(handle_));
  delete static_cast<StartBlock*>(start_);
  start_ = nullptr;
  handle_ = nullptr;
}

void sleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace platform
