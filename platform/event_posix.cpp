// A flag under a mutex with a condition variable; the wait clears the flag.
// The condition variable runs on the monotonic clock, so a change of the
// wall clock does not stretch or cut a timed wait.
#include <pthread.h>
#include <time.h>

#include <new>

#include "platform/event.h"
#include "platform/fatal.h"
#include "platform/mutex_hold_posix.h"

namespace platform {

namespace {

struct NativeEvent {
  pthread_mutex_t mutex;
  pthread_cond_t changed;
  bool signalled;
};

NativeEvent* native(unsigned char* storage) {
  return std::launder(reinterpret_cast<NativeEvent*>(storage));
}

}  // namespace

Event::Event() {
  static_assert(sizeof(NativeEvent) <= sizeof(storage_));
  static_assert(alignof(NativeEvent) <= 16);
  auto* e = new (storage_) NativeEvent;
  e->signalled = false;
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  const bool made =
      pthread_mutex_init(&e->mutex, nullptr) == 0 && pthread_cond_init(&e->changed, &attr) == 0;
  pthread_condattr_destroy(&attr);
  if (!made) exitOutOfMemory();
}

Event::~Event() {
  NativeEvent* e = native(storage_);
  pthread_cond_destroy(&e->changed);
  pthread_mutex_destroy(&e->mutex);
}

void Event::set() {
  NativeEvent* e = native(storage_);
  MutexHold hold(e->mutex);
  e->signalled = true;
  pthread_cond_signal(&e->changed);
}

void Event::wait() {
  NativeEvent* e = native(storage_);
  MutexHold hold(e->mutex);
  while (!e->signalled) pthread_cond_wait(&e->changed, &e->mutex);
  e->signalled = false;
}

bool Event::waitFor(uint32_t milliseconds) {
  NativeEvent* e = native(storage_);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  MutexHold hold(e->mutex);
  while (!e->signalled) {
    if (pthread_cond_timedwait(&e->changed, &e->mutex, &deadline) != 0 && !e->signalled) {
      return false;
    }
  }
  e->signalled = false;
  return true;
}

}  // namespace platform
