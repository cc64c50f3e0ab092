#pragma once
// rg_ODBCShuJuKuZiDuanJiGeLei (an ADO Fields collection) and
// rg_ODBCShuJuKuZiDuanLei (one ADO Field): temporaries of a field read.
#include "core/com_ref.h"
#include "core/object.h"
#include "odbc_db/automation/field_value.h"

// What the two share: a COM object reference of a class of its own. Equal
// only to an object of the very same class with the same base state and COM
// identity; assigned only from its own class (or one derived from it).
template <class Derived>
class AdoObjectRef : public Object<Derived, ComRef> {
 public:
  using Object<Derived, ComRef>::Object;
  AdoObjectRef() = default;
  // Takes the reference's base state and a reference of its own on its interface.
  explicit AdoObjectRef(const ComRef& source) { ComRef::operator=(source); }

  bool equals(const ObjectBase& other) const override {
    return &other.classInfo() == &Derived::kClassInfo && ComRef::equals(other);
  }
  int32_t assignFrom(const ObjectBase& other) override {
    return dynamic_cast<const Derived*>(&other) != nullptr ? ComRef::assignFrom(other) : 0;
  }
};

class rg_ODBCShuJuKuZiDuanLei : public AdoObjectRef<rg_ODBCShuJuKuZiDuanLei> {
 public:
  static const ClassInfo kClassInfo;
  using AdoObjectRef::AdoObjectRef;

  FieldValue value() const;  // the "Value" property, empty on failure
};

class rg_ODBCShuJuKuZiDuanJiGeLei : public AdoObjectRef<rg_ODBCShuJuKuZiDuanJiGeLei> {
 public:
  static const ClassInfo kClassInfo;
  using AdoObjectRef::AdoObjectRef;

  rg_ODBCShuJuKuZiDuanLei item(const Text& name) const;  // holds no interface on failure
};
