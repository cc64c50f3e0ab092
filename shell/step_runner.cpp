#include "shell/step_runner.h"

StepRunner::~StepRunner() {
  // A step still running finds the window gone: what it posts is dropped
  // and its waits for an answer end at once.
  uiThread_.closures().close();
  worker_.finish(std::move(teardown_));
}

bool StepRunner::start(Step step) {
  if (running_) return false;
  running_ = true;
  worker_.post([this, step = std::move(step)] {
    step(uiThread_.closures());
    uiThread_.closures().post([this] { running_ = false; });
  });
  return true;
}
