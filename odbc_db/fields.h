#pragma once
// rg_ODBCShuJuKuZiDuanJiGeLei (an ADO Fields collection) and
// rg_ODBCShuJuKuZiDuanLei (one ADO Field): temporaries of a field read.
#include "core/com_ref.h"
#include "odbc_db/automation/field_value.h"

class rg_ODBCShuJuKuZiDuanLei : public ComRef {
 public:
  static const ClassInfo kClassInfo;
  using ComRef::ComRef;
  rg_ODBCShuJuKuZiDuanLei() = default;
  // Takes the reference's base state and a reference of its own on its interface.
  explicit rg_ODBCShuJuKuZiDuanLei(const ComRef& source);

  FieldValue value() const;  // the "Value" property, empty on failure

  const ClassInfo& classInfo() const override { return kClassInfo; }
  bool equals(const ObjectBase& other) const override;
  std::unique_ptr<ObjectBase> create() const override;
  std::unique_ptr<ObjectBase> clone() const override;
  int32_t assignFrom(const ObjectBase& other) override;
  bool isKindOf(const ClassInfo& info) const override;
};

class rg_ODBCShuJuKuZiDuanJiGeLei : public ComRef {
 public:
  static const ClassInfo kClassInfo;
  using ComRef::ComRef;
  rg_ODBCShuJuKuZiDuanJiGeLei() = default;
  // Takes the reference's base state and a reference of its own on its interface.
  explicit rg_ODBCShuJuKuZiDuanJiGeLei(const ComRef& source);

  rg_ODBCShuJuKuZiDuanLei item(const Text& name) const;  // holds no interface on failure

  const ClassInfo& classInfo() const override { return kClassInfo; }
  bool equals(const ObjectBase& other) const override;
  std::unique_ptr<ObjectBase> create() const override;
  std::unique_ptr<ObjectBase> clone() const override;
  int32_t assignFrom(const ObjectBase& other) override;
  bool isKindOf(const ClassInfo& info) const override;
};
