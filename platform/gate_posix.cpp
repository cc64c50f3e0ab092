// A flag guarded by a mutex and a condition variable: the mutex is held only
// for the flag's test and update, so whichever thread holds the gate, any
// thread may leave it.
#include <pthread.h>

#include <new>

#include "platform/fatal.h"
#include "platform/gate.h"
#include "platform/mutex_hold_posix.h"

namespace platform {

namespace {

struct NativeGate {
  pthread_mutex_t mutex;
  pthread_cond_t freed;
  bool held;
};

NativeGate* native(unsigned char* storage) {
  return std::launder(reinterpret_cast<NativeGate*>(storage));
}

}  // namespace

Gate::Gate() {
  static_assert(sizeof(NativeGate) <= sizeof(storage_));
  static_assert(alignof(NativeGate) <= 16);
  auto* g = new (storage_) NativeGate;
  g->held = false;
  if (pthread_mutex_init(&g->mutex, nullptr) != 0 || pthread_cond_init(&g->freed, nullptr) != 0) {
    exitOutOfMemory();
  }
}

Gate::~Gate() {
  NativeGate* g = native(storage_);
  pthread_cond_destroy(&g->freed);
  pthread_mutex_destroy(&g->mutex);
}

void Gate::enter() {
  NativeGate* g = native(storage_);
  MutexHold hold(g->mutex);
  while (g->held) pthread_cond_wait(&g->freed, &g->mutex);
  g->held = true;
}

bool Gate::tryEnter() {
  NativeGate* g = native(storage_);
  MutexHold hold(g->mutex);
  if (g->held) return false;
  g->held = true;
  return true;
}

void Gate::leave() {
  NativeGate* g = native(storage_);
  MutexHold hold(g->mutex);
  g->held = false;
  pthread_cond_signal(&g->freed);
}

}  // namespace platform
