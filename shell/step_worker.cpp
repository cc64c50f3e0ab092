#include "shell/step_worker.h"

#include "platform/com_apartment.h"
#include "platform/fatal.h"

StepWorker::StepWorker() {
  if (!thread_.start(&StepWorker::threadMain, this)) platform::exitOutOfMemory();
}

StepWorker::~StepWorker() { finish({}); }

bool StepWorker::post(Task task) {
  {
    platform::CriticalSectionLock hold(lock_);
    if (!finishing_) {
      tasks_.push_back(std::move(task));
      wake_.set();
      return true;
    }
  }
  task = nullptr;  // dropped outside the lock
  return false;
}

void StepWorker::finish(Task last) {
  {
    platform::CriticalSectionLock hold(lock_);
    if (finishing_) return;
    if (last) tasks_.push_back(std::move(last));
    finishing_ = true;
    wake_.set();
  }
  thread_.join();
}

void StepWorker::threadMain(void* self) { static_cast<StepWorker*>(self)->runTasks(); }

bool StepWorker::takeNext(Task& next) {
  for (;;) {
    {
      platform::CriticalSectionLock hold(lock_);
      if (!tasks_.empty()) {
        next = std::move(tasks_.front());
        tasks_.pop_front();
        return true;
      }
      if (finishing_) return false;
    }
    wake_.wait();
  }
}

void StepWorker::runTasks() {
  const platform::ComApartment com;
  Task next;
  while (takeNext(next)) {
    next();
    next = nullptr;  // its captures go on this thread, before the next task
  }
}
