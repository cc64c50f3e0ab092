#pragma once
// What the window shows while a step runs on its database thread: the
// controls that start steps disabled (only their enabled state: visibility
// stays the workflow's), the busy cursor, a progress cue in the title label
// (so that no line of the list changes), and the keyboard on the list. end()
// puts back exactly what begin() found: label text, enabled states, cursor,
// and the focus, when it is still on the list where begin() put it.
#include <vector>

#include "platform/text.h"
#include "shell/controls.h"
#include "shell/form.h"

class StepCues {
 public:
  // `inputs`: the controls a step disables, in tab order after the list.
  StepCues(Form& form, Label& label, ListBox& list, std::vector<Control*> inputs)
      : form_(form), label_(label), list_(list), inputs_(std::move(inputs)) {}

  void begin();
  void show(const Text& cue) { label_.setText(cue); }
  void end();

 private:
  // The control that gets the focus back at the end: the one that had it
  // at the click, or when the step hid it, the next shown one in tab order.
  Control* focusAfterStep() const;

  Form& form_;
  Label& label_;
  ListBox& list_;
  std::vector<Control*> inputs_;
  // What begin() found.
  Text labelText_;
  std::vector<bool> enabled_;
  Control* focused_ = nullptr;  // one of inputs_, or null
};
