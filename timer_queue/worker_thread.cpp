/*
 * Raises run once on a new thread. The destructor joins that thread before dropping run's link, so
 * the handler never outlives its binding.
 */
#include "timer_queue/worker_thread.h"

const ClassInfo WorkerThread::kClassInfo{"WorkerThread", &ObjectBase::kClassInfo};

WorkerThread::~WorkerThread() {
  thread_.join();
  run.dropLink();
}

bool WorkerThread::start() { return thread_.start(&WorkerThread::threadMain, this); }

void WorkerThread::threadMain(void* self) {
  auto* worker = static_cast<WorkerThread*>(self);
  worker->run.raise(worker);
}
