#pragma once
// rg_class_ChaoJiDuiLie: a first-in, first-out queue of COM object references
// guarded by a critical section.
#include <cstdint>
#include <deque>

#include "core/com_ref.h"
#include "core/object.h"
#include "platform/critical_section.h"

class rg_class_ChaoJiDuiLie : public Object<rg_class_ChaoJiDuiLie> {
 public:
  static const ClassInfo kClassInfo;

  rg_class_ChaoJiDuiLie() = default;
  ~rg_class_ChaoJiDuiLie() override;
  rg_class_ChaoJiDuiLie(const rg_class_ChaoJiDuiLie&) = delete;
  rg_class_ChaoJiDuiLie& operator=(const rg_class_ChaoJiDuiLie&) = delete;

  void push(const ComRef& reference);  // appends a copy at the tail
  ComRef pop();                        // the head, or an empty reference
  int32_t count();

  // The elements take no part in the common object operations: equality,
  // clone, assignFrom and reset see the base state only.
  bool equals(const ObjectBase& other) const override;
  int32_t assignFrom(const ObjectBase& other) override;

 private:
  std::deque<ComRef> references_;
  platform::CriticalSection lock_;
};
