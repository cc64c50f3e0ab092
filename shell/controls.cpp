// Portable part of the control wrappers: what holds before a native control exists.
#include "shell/controls.h"

const ClassInfo Control::kClassInfo{"Control", &ObjectBase::kClassInfo};

int32_t Control::createNative(Form& parent, const CreateArgs& args, Kind kind) {
  // The copy leaves the caller's args untouched; hide or show before creation overrides the
  // visible flag, while -1 leaves it as given.
  CreateArgs effective = args;
  if (pendingVisible_ == 0) effective.flags &= ~control_flags::visible;
  if (pendingVisible_ == 1) effective.flags |= control_flags::visible;
  id_ = args.id;
  return nativeCreate(parent, effective, kind);
}

void Control::hide() {
  if (hasWindow()) {
    nativeSetVisible(false);
  } else {
    pendingVisible_ = 0;
  }
}

void Control::show() {
  if (hasWindow()) {
    nativeSetVisible(true);
  } else {
    pendingVisible_ = 1;
  }
}

// Before creation only an explicit show() answers true; the initial -1 answers false whatever the
// flags say.
bool Control::isVisible() const { return hasWindow() ? nativeIsVisible() : pendingVisible_ == 1; }
