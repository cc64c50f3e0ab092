/*
 * Backs CriticalSection with a recursive pthread mutex built in place inside the opaque storage.
 * The constructor must run before any enter, tryEnter or leave, and the destructor destroys the
 * mutex, so it must not be held then.
 */
#include <pthread.h>

#include <new>

#include "platform/critical_section.h"
#include "platform/fatal.h"

namespace platform {

namespace {

// Reaches the mutex that the constructor placement-new'd into the storage.
pthread_mutex_t* native(unsigned char* storage) {
  return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}

}  // namespace

CriticalSection::CriticalSection() {
  static_assert(sizeof(pthread_mutex_t) <= sizeof(storage_));
  static_assert(alignof(pthread_mutex_t) <= 16);
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, as a Windows critical section is for its owning thread.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  auto* m = new (storage_) pthread_mutex_t;
  const int rc = pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
  // A failed init ends the process with exit code -1 instead of leaving an unusable lock.
  if (rc != 0) exitOutOfMemory();
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(native(storage_)); }

void CriticalSection::enter() { pthread_mutex_lock(native(storage_)); }

// Owner re-entry also succeeds on a recursive mutex and adds one level, which needs a matching
// leave.
bool CriticalSection::tryEnter() { return pthread_mutex_trylock(native(storage_)) == 0; }

// Unlocks one level; the lock is free only after as many leaves as enters.
void CriticalSection::leave() { pthread_mutex_unlock(native(storage_)); }

}  // namespace platform
