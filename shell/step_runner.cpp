#include "shell/step_runner.h"

StepRunner::StepRunner(Form& form, Label& label, ListBox& list, std::vector<Control*> inputs,
                       StepWorker::Task teardown)
    : cues_(form, label, list, std::move(inputs)), teardown_(std::move(teardown)) {}

StepRunner::~StepRunner() {
  // A step still running finds the window gone: what it posts is dropped
  // and its waits for an answer end at once; its logins stop.
  uiThread_.closures().close();
  loginsStopped_ = true;
  worker_.finish(std::move(teardown_));
  if (running_) cues_.end();
}

bool StepRunner::start(Step step) {
  if (running_) return false;
  running_ = true;
  loginsStopped_ = false;
  cues_.begin();
  worker_.post([this, step = std::move(step)] {
    step(uiThread_.closures(), *this);
    uiThread_.closures().post([this] {
      cues_.end();
      running_ = false;
    });
  });
  return true;
}

void StepRunner::showProgress(const Text& cue) {
  uiThread_.closures().post([this, cue] {
    if (running_) cues_.show(cue);
  });
}
