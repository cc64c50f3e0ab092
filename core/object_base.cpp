/*
 * Defines the base class's own operations. Create and clone make plain base objects, assignment
 * and reset touch only the flags and base word, and the class test walks a descriptor's parent
 * chain.
 */
#include "core/object_base.h"

#include <cstdlib>
#include <cstring>

#include "platform/fatal.h"

const ClassInfo ObjectBase::kClassInfo{"ObjectBase", nullptr};

void* ObjectBase::operator new(std::size_t size) { return platform::allocateOrExit(size); }

void ObjectBase::operator delete(void* p) noexcept { std::free(p); }

std::unique_ptr<ObjectBase> ObjectBase::create() const { return std::make_unique<ObjectBase>(); }

std::unique_ptr<ObjectBase> ObjectBase::clone() const {
  return std::make_unique<ObjectBase>(*this);
}

int32_t ObjectBase::assignFrom(const ObjectBase& other) {
  // Every object is of a class compatible with the base.
  copyBaseState(other);
  return 1;
}

void ObjectBase::reset() { resetBaseState(); }

bool ObjectBase::isKindOf(const ClassInfo& info) const {
  return classInfoIsKindOf(classInfo(), info);
}

bool classInfoIsKindOf(const ClassInfo& actual, const ClassInfo& wanted) {
  // Classes are identified by name.
  for (const ClassInfo* c = &actual; c != nullptr; c = c->parent) {
    // Matches by address or by name. For example, a ComRef descriptor reaches the base descriptor
    // at the second step of its chain.
    if (c == &wanted || std::strcmp(c->name, wanted.name) == 0) return true;
  }
  return false;
}
