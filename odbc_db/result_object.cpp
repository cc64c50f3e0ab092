/*
 * Implements comparison, copying and stream persistence of the one-flag result object; comparison
 * and copying check the other object's dynamic type first and handle base state along with
 * success.
 */
#include "odbc_db/result_object.h"

const ClassInfo rg_ShuJuKu_ShiFouChengGong::kClassInfo{"rg_ShuJuKu_ShiFouChengGong",
                                                       &ObjectBase::kClassInfo};

bool rg_ShuJuKu_ShiFouChengGong::equals(const ObjectBase& other) const {
  const auto* o = dynamic_cast<const rg_ShuJuKu_ShiFouChengGong*>(&other);
  return o != nullptr && baseEquals(other) && success == o->success;
}

int32_t rg_ShuJuKu_ShiFouChengGong::assignFrom(const ObjectBase& other) {
  const auto* o = dynamic_cast<const rg_ShuJuKu_ShiFouChengGong*>(&other);
  if (o == nullptr) return 0;
  // Base state is copied only after the type check passes, so an object of another class leaves
  // this one unchanged.
  copyBaseState(other);
  success = o->success;
  return 1;
}

void rg_ShuJuKu_ShiFouChengGong::load(ByteStream& in) {
  // Untouched when the stream has failed or runs short.
  in.readInt32(success);
}

void rg_ShuJuKu_ShiFouChengGong::save(ByteStream& out) const { out.writeInt32(success); }
