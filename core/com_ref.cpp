/*
 * Gives ComRef its own equality and assignment. Two references are equal when their base state
 * matches and they hold one pointer, or two pointers whose IUnknown answers are the same object.
 * Assignment copies another ComRef whole, adding a reference, and refuses any other class with 0.
 */
#include "core/com_ref.h"

namespace {

// The object's identity: its IUnknown, or none when it does not answer.
ComPtr<IUnknown> identityOf(IDispatch* p) {
  void* unknown = nullptr;
  if (FAILED(p->QueryInterface(IID_IUnknown, &unknown))) return {};
  return ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(unknown));
}

}  // namespace

const ClassInfo ComRef::kClassInfo{"ComRef", &ObjectBase::kClassInfo};

bool ComRef::equals(const ObjectBase& other) const {
  const auto* o = dynamic_cast<const ComRef*>(&other);
  if (o == nullptr || !baseEquals(other)) return false;
  if (get() == o->get()) return true;
  if (empty() || o->empty()) return false;
  const ComPtr<IUnknown> mine = identityOf(get());
  const ComPtr<IUnknown> theirs = identityOf(o->get());
  // Two objects that both fail to answer IUnknown are unequal.
  return mine && mine.get() == theirs.get();
}

int32_t ComRef::assignFrom(const ObjectBase& other) {
  const auto* o = dynamic_cast<const ComRef*>(&other);
  if (o == nullptr) return 0;
  *this = *o;
  return 1;
}
