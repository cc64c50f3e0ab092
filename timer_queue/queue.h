#pragma once
// rg_class_ChaoJiDuiLie: a first-in, first-out queue of COM object references
// guarded by a critical section.
#include <cstdint>
#include <deque>

#include "core/com_ref.h"
#include "core/object_base.h"
#include "platform/critical_section.h"

class rg_class_ChaoJiDuiLie : public ObjectBase {
 public:
  static const ClassInfo kClassInfo;

  rg_class_ChaoJiDuiLie() = default;
  ~rg_class_ChaoJiDuiLie() override;
  rg_class_ChaoJiDuiLie(const rg_class_ChaoJiDuiLie&) = delete;
  rg_class_ChaoJiDuiLie& operator=(const rg_class_ChaoJiDuiLie&) = delete;

  void push(const ComRef& reference);  // appends a copy at the tail
  ComRef pop();                        // the head, or an empty reference
  int32_t count();

  const ClassInfo& classInfo() const override { return kClassInfo; }
  bool equals(const ObjectBase& other) const override;
  std::unique_ptr<ObjectBase> create() const override;
  std::unique_ptr<ObjectBase> clone() const override;
  int32_t assignFrom(const ObjectBase& other) override;
  void reset() override;
  bool isKindOf(const ClassInfo& info) const override;

 private:
  std::deque<ComRef> references_;
  platform::CriticalSection lock_;
};
