#pragma once
// Holds a pthread mutex for the span of a scope (the POSIX backends' own
// locks; the system's critical section is platform::CriticalSection).
#include <pthread.h>

namespace platform {

class MutexHold {
 public:
  explicit MutexHold(pthread_mutex_t& m) : m_(m) { pthread_mutex_lock(&m_); }
  ~MutexHold() { pthread_mutex_unlock(&m_); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  pthread_mutex_t& m_;
};

}  // namespace platform
