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

std::unique_ptr<ObjectBase> WorkerThread::create() const {
  return std::make_unique<WorkerThread>();
}

std::unique_ptr<ObjectBase> WorkerThread::clone() const {
  auto copy = std::make_unique<WorkerThread>();
  copy->copyBaseState(*this);
  return copy;
}

bool WorkerThread::isKindOf(const ClassInfo& info) const {
  return classInfoIsKindOf(kClassInfo, info);
}
