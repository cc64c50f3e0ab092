#include "shell/step_runner.h"

#include <utility>

#include "shell/window_texts.h"

StepRunner::StepRunner(Form& form, Label& label, ListBox& list, std::vector<Control*> inputs,
                       StepWorker::Task teardown)
    : form_(form), cues_(form, label, list, std::move(inputs)), teardown_(std::move(teardown)) {}

StepRunner::~StepRunner() {
  // A step still running finds the window gone: what it posts is dropped
  // and its waits for an answer end at once; its logins stop.
  uiThread_.closures().close();
  loginsStopped_ = true;
  worker_.finish(std::move(teardown_));
  if (running_) cues_.end();
}

bool StepRunner::start(StepKind kind, Step step) {
  if (running_) return false;
  running_ = true;
  kind_ = kind;
  loginsStopped_ = false;
  cues_.begin();
  worker_.post([this, step = std::move(step)] {
    step(uiThread_.closures(), *this);
    uiThread_.closures().post([this] { stepEnded(); });
  });
  return true;
}

void StepRunner::stepEnded() {
  cues_.end();
  running_ = false;
  if (closeWhenDone_) {
    closeWhenDone_ = false;
    form_.close();
  }
}

bool StepRunner::closeRequested() {
  if (!running_) return true;
  closeWhenDone_ = true;
  if (kind_ == StepKind::initialise) {
    loginsStopped_ = true;
  } else {
    cues_.show(Text(window_texts::kClosingAfterCleanup));
  }
  return false;
}

void StepRunner::showProgress(const Text& cue) {
  {
    platform::CriticalSectionLock hold(cueLock_);
    latestCue_ = cue;
    // The closure on its way shows this cue in place of the one it came for.
    if (std::exchange(cuePosted_, true)) return;
  }
  uiThread_.closures().post([this] {
    Text latest;
    {
      platform::CriticalSectionLock hold(cueLock_);
      latest = std::move(latestCue_);
      cuePosted_ = false;
    }
    // Once the window is to close, the label keeps saying so.
    if (running_ && !closeWhenDone_) cues_.show(latest);
  });
}
