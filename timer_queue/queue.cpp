#include "timer_queue/queue.h"

const ClassInfo rg_class_ChaoJiDuiLie::kClassInfo{"rg_class_ChaoJiDuiLie", &ObjectBase::kClassInfo};

rg_class_ChaoJiDuiLie::~rg_class_ChaoJiDuiLie() {
  // No lock: the owner guarantees that no other thread uses the queue now.
  // Elements are released from the tail to the head.
  while (!references_.empty()) references_.pop_back();
}

void rg_class_ChaoJiDuiLie::push(const ComRef& reference) {
  platform::CriticalSectionLock hold(lock_);
  references_.push_back(reference);
}

ComRef rg_class_ChaoJiDuiLie::pop() {
  platform::CriticalSectionLock hold(lock_);
  if (references_.empty()) return ComRef();
  ComRef head = std::move(references_.front());
  references_.pop_front();
  return head;
}

int32_t rg_class_ChaoJiDuiLie::count() {
  platform::CriticalSectionLock hold(lock_);
  return static_cast<int32_t>(references_.size());
}

bool rg_class_ChaoJiDuiLie::equals(const ObjectBase& other) const {
  // The elements are never compared.
  return dynamic_cast<const rg_class_ChaoJiDuiLie*>(&other) != nullptr && baseEquals(other);
}

int32_t rg_class_ChaoJiDuiLie::assignFrom(const ObjectBase& other) {
  if (dynamic_cast<const rg_class_ChaoJiDuiLie*>(&other) == nullptr) return 0;
  copyBaseState(other);
  return 1;
}
