/*
 * Reads an ADO Field's value and a Fields collection's item through late-bound property gets,
 * starting from an empty value or an empty reference so that a failed read leaves that.
 */
#include "odbc_db/fields.h"

#include "odbc_db/automation/automation.h"

const ClassInfo rg_ODBCShuJuKuZiDuanLei::kClassInfo{"rg_ODBCShuJuKu_com::rg_ODBCShuJuKuZiDuanLei",
                                                    &ComRef::kClassInfo};

const ClassInfo rg_ODBCShuJuKuZiDuanJiGeLei::kClassInfo{
    "rg_ODBCShuJuKu_com::rg_ODBCShuJuKuZiDuanJiGeLei", &ComRef::kClassInfo};

FieldValue rg_ODBCShuJuKuZiDuanLei::value() const {
  FieldValue raw;  // stays empty when the read fails
  automation::getProperty(*this, u"Value", {}, raw);
  // The value read may be held by reference; copyResolved gives back the value it points at, so
  // the caller keeps a plain value.
  return FieldValue::copyResolved(raw.get());
}

rg_ODBCShuJuKuZiDuanLei rg_ODBCShuJuKuZiDuanJiGeLei::item(const Text& name) const {
  ComRef field;
  automation::getProperty(*this, u"Item", {FieldValue::text(name)}, field);
  return rg_ODBCShuJuKuZiDuanLei(field);
}
