#pragma once
// The common object operations written once. A class takes its place below
// its parent with one line,
//   class rg_X : public Object<rg_X>                 (parent: the object base)
//   class rg_Y : public Object<rg_Y, ComRef>         (parent: ComRef)
// and declares its descriptor, `static const ClassInfo kClassInfo`, defined
// with its name and its parent's descriptor. The template answers class
// identity and the class test from that descriptor, create with a new default
// instance, clone with a new default instance assigned from this one, and
// reset with an assignment from a default instance. The class writes only
// what is its own: equality, assignFrom, load and save.
#include <memory>

#include "core/object_base.h"

// Class identity and the class test alone, for a class without a default
// instance to create or copy (the window classes): it keeps the parent's
// create, clone and reset, or writes its own.
template <class Derived, class Base = ObjectBase>
class ClassIdentity : public Base {
 public:
  using Base::Base;

  const ClassInfo& classInfo() const override { return Derived::kClassInfo; }
  bool isKindOf(const ClassInfo& info) const override {
    return classInfoIsKindOf(Derived::kClassInfo, info);
  }
};

template <class Derived, class Base = ObjectBase>
class Object : public ClassIdentity<Derived, Base> {
 public:
  using ClassIdentity<Derived, Base>::ClassIdentity;

  std::unique_ptr<ObjectBase> create() const override { return std::make_unique<Derived>(); }
  std::unique_ptr<ObjectBase> clone() const override {
    std::unique_ptr<ObjectBase> copy = this->create();
    copy->assignFrom(*this);
    return copy;
  }
  void reset() override {
    Derived fresh;
    this->assignFrom(fresh);
  }
};
