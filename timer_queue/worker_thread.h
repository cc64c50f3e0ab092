#pragma once
// The short-lived worker thread of one thread-timer tick: it raises `run` on
// its own thread. Destruction waits until the thread has ended.
#include "core/events.h"
#include "core/object.h"
#include "platform/thread.h"

class WorkerThread : public Object<WorkerThread> {
 public:
  static const ClassInfo kClassInfo;

  WorkerThread() = default;
  ~WorkerThread() override;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts the thread at once; false when it could not be created.
  bool start();
  // Waits for the thread to end and closes its handle.
  void join() { thread_.join(); }

  // assignFrom is the base's (the base state only), so a clone is not
  // started and its `run` unbound.
  bool equals(const ObjectBase& other) const override { return this == &other; }

  // Raised on the worker thread with this object as the sender.
  EventBinding run;

 private:
  static void threadMain(void* self);

  platform::Thread thread_;
};
