#pragma once
// The window's database thread: started with the window, it runs the tasks
// posted to it one at a time in the order they came, with COM initialised
// for itself (apartment-threaded on Windows), so every ADO object the
// window's steps make is created, called and released on this one thread.
// finish() queues a last task, refuses later ones and waits for the thread
// to end: the one wait on it, made at teardown.
#include <deque>
#include <functional>

#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread.h"

class StepWorker {
 public:
  using Task = std::function<void()>;

  // Starts the thread; a thread that can't be had ends the process as memory
  // running out does (platform/fatal.h).
  StepWorker();
  ~StepWorker();  // finish() without a last task, unless finished
  StepWorker(const StepWorker&) = delete;
  StepWorker& operator=(const StepWorker&) = delete;

  // Any thread. Queues the task and answers true; false (the task is
  // dropped) once finish has begun.
  bool post(Task task);
  // Queues `last` (may be empty) behind the tasks already queued, then waits
  // until they and it have run and the thread has ended. Not from the worker.
  void finish(Task last);

 private:
  static void threadMain(void* self);
  void runTasks();
  bool takeNext(Task& next);

  platform::CriticalSection lock_;
  platform::Event wake_;
  std::deque<Task> tasks_;
  bool finishing_ = false;  // no more posts; the thread ends once the queue is empty
  platform::Thread thread_;
};
