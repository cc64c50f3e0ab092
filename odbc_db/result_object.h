#pragma once
// rg_ShuJuKu_ShiFouChengGong: one yes/no outcome carried between two operations.
#include <cstdint>

#include "core/object_base.h"

class rg_ShuJuKu_ShiFouChengGong : public ObjectBase {
 public:
  static const ClassInfo kClassInfo;

  int32_t success = 0;

  const ClassInfo& classInfo() const override { return kClassInfo; }
  bool equals(const ObjectBase& other) const override;
  std::unique_ptr<ObjectBase> create() const override;
  std::unique_ptr<ObjectBase> clone() const override;
  int32_t assignFrom(const ObjectBase& other) override;
  void reset() override;
  bool isKindOf(const ClassInfo& info) const override;
  void load(ByteStream& in) override;
  void save(ByteStream& out) const override;
};
