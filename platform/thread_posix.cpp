/*
 * Runs Thread on pthreads. start hands the procedure and context to the new thread in a heap
 * StartBlock, which also holds the pthread_t that handle_ points at. join waits for the thread,
 * then frees the block, so the block lives as long as the thread may read it.
 */
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <new>

#include "platform/thread.h"

namespace platform {

namespace {

struct StartBlock {
  ThreadProc proc;
  void* context;
  pthread_t thread;
};

void* trampoline(void* arg) {
  auto* block = static_cast<StartBlock*>(arg);
  block->proc(block->context);
  return nullptr;
}

}  // namespace

bool Thread::start(ThreadProc proc, void* context) {
  if (joinable()) return false;
  auto* block = new (std::nothrow) StartBlock{proc, context, {}};
  if (block == nullptr) return false;
  if (pthread_create(&block->thread, nullptr, &trampoline, block) != 0) {
    delete block;
    return false;
  }
  start_ = block;
  handle_ = &block->thread;
  return true;
}

void Thread::join() {
  if (!joinable()) return;
  auto* block = static_cast<StartBlock*>(start_);
  pthread_join(block->thread, nullptr);
  delete block;
  start_ = nullptr;
  handle_ = nullptr;
}

void sleepMs(uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // After a signal interrupts it, the sleep resumes with the time nanosleep wrote back into
  // `left`, not the whole delay again.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
