/*
 * Declares a result object whose single int32 success flag, 0 until set, is compared, copied and
 * saved through the ObjectBase overrides.
 */
#pragma once
// rg_ShuJuKu_ShiFouChengGong: one yes/no outcome carried between two operations.
#include <cstdint>

#include "core/object.h"

class rg_ShuJuKu_ShiFouChengGong : public Object<rg_ShuJuKu_ShiFouChengGong> {
 public:
  static const ClassInfo kClassInfo;

  int32_t success = 0;

  bool equals(const ObjectBase& other) const override;
  int32_t assignFrom(const ObjectBase& other) override;
  void load(ByteStream& in) override;
  void save(ByteStream& out) const override;
};
