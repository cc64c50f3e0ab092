#include "shell/closure_queue.h"

bool ClosureQueue::post(Closure closure) {
  {
    platform::CriticalSectionLock hold(lock_);
    if (!closed_) {
      const bool wasEmpty = closures_.empty();
      closures_.push_back(std::move(closure));
      // A queue that held closures has a drain coming or running, which runs
      // this one too.
      if (wasEmpty) wake_();
      return true;
    }
  }
  // Dropped outside the lock: its destruction may wake a waiting thread.
  closure = nullptr;
  return false;
}

bool ClosureQueue::takeNext(Closure& next) {
  platform::CriticalSectionLock hold(lock_);
  if (closures_.empty()) return false;
  next = std::move(closures_.front());
  closures_.pop_front();
  return true;
}

bool ClosureQueue::drain() {
  std::size_t due = 0;
  {
    platform::CriticalSectionLock hold(lock_);
    due = closures_.size();
  }
  Closure next;
  for (; due > 0 && takeNext(next); --due) {
    next();
    next = nullptr;  // destroyed here, before the next one runs
  }
  platform::CriticalSectionLock hold(lock_);
  // Posted meanwhile, they found the queue holding closures and woke nobody.
  if (closed_ || closures_.empty()) return false;
  wake_();
  return true;
}

void ClosureQueue::close() {
  std::deque<Closure> dropped;
  {
    platform::CriticalSectionLock hold(lock_);
    closed_ = true;
    dropped.swap(closures_);
  }
}
