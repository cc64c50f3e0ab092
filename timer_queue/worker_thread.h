#pragma once
// The short-lived worker thread of one thread-timer tick: it raises `run` on
// its own thread. Destruction waits until the thread has ended.
#include "core/events.h"
#include "core/object_base.h"
#include "platform/thread.h"

class WorkerThread : public ObjectBase {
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

  const ClassInfo& classInfo() const override { return kClassInfo; }
  bool equals(const ObjectBase& other) const override { return this == &other; }
  std::unique_ptr<ObjectBase> create() const override;
  std::unique_ptr<ObjectBase> clone() const override;  // not started, `run` unbound
  bool isKindOf(const ClassInfo& info) const override;

  // Raised on the worker thread with this object as the sender.
  EventBinding run;

 private:
  static void threadMain(void* self);

  platform::Thread thread_;
};
