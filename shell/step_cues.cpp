#include "shell/step_cues.h"

void StepCues::begin() {
  labelText_ = label_.text();
  focused_ = nullptr;
  enabled_.clear();
  for (Control* input : inputs_) {
    if (input->hasFocus()) focused_ = input;
    enabled_.push_back(input->isEnabled());
  }
  // A disabled control takes no key; on the list, Esc still reaches the
  // window, and Qt does not move the focus on by itself.
  if (focused_ != nullptr) list_.setFocus();
  for (Control* input : inputs_) input->setEnabled(false);
  form_.showBusyCursor(true);
}

void StepCues::end() {
  for (std::size_t i = 0; i < inputs_.size(); ++i) inputs_[i]->setEnabled(enabled_[i]);
  label_.setText(labelText_);
  form_.showBusyCursor(false);
  // Moved back only from where begin() put it: the operator may have gone on.
  if (focused_ != nullptr && list_.hasFocus()) {
    if (Control* next = focusAfterStep()) next->setFocus();
  }
  focused_ = nullptr;
}

Control* StepCues::focusAfterStep() const {
  std::size_t at = 0;
  while (inputs_[at] != focused_) ++at;
  for (std::size_t step = 0; step < inputs_.size(); ++step) {
    Control* candidate = inputs_[(at + step) % inputs_.size()];
    if (candidate->isVisible() && candidate->isEnabled()) return candidate;
  }
  return nullptr;
}
