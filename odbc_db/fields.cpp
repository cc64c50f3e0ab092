#include "odbc_db/fields.h"

#include "odbc_db/automation/automation.h"

namespace {

// COM identity: the IUnknown that an object answers is the same pointer for
// every interface of one object.
IUnknown* identity(IDispatch* p) {
  if (p == nullptr) return nullptr;
  void* unknown = nullptr;
  if (FAILED(p->QueryInterface(IID_IUnknown, &unknown)) || unknown == nullptr) return p;
  auto* u = static_cast<IUnknown*>(unknown);
  u->Release();  // only the address is compared; `p` keeps the object alive
  return u;
}

bool sameComObject(const ComRef& a, const ComRef& b) {
  return identity(a.get()) == identity(b.get());
}

}  // namespace

// ---------------------------------------------------------------------------
// rg_ODBCShuJuKuZiDuanLei: one ADO Field.

const ClassInfo rg_ODBCShuJuKuZiDuanLei::kClassInfo{"rg_ODBCShuJuKu_com::rg_ODBCShuJuKuZiDuanLei",
                                                    &ComRef::kClassInfo};

rg_ODBCShuJuKuZiDuanLei::rg_ODBCShuJuKuZiDuanLei(const ComRef& source) : ComRef(source) {
  copyBaseState(source);
}

FieldValue rg_ODBCShuJuKuZiDuanLei::value() const {
  FieldValue raw;  // stays empty when the read fails
  automation::getProperty(*this, u"Value", {}, raw);
  return FieldValue::copyResolved(raw.get());
}

bool rg_ODBCShuJuKuZiDuanLei::equals(const ObjectBase& other) const {
  if (&other.classInfo() != &kClassInfo || !baseEquals(other)) return false;
  return sameComObject(*this, static_cast<const ComRef&>(other));
}

std::unique_ptr<ObjectBase> rg_ODBCShuJuKuZiDuanLei::create() const {
  return std::make_unique<rg_ODBCShuJuKuZiDuanLei>();
}

std::unique_ptr<ObjectBase> rg_ODBCShuJuKuZiDuanLei::clone() const {
  return std::make_unique<rg_ODBCShuJuKuZiDuanLei>(static_cast<const ComRef&>(*this));
}

int32_t rg_ODBCShuJuKuZiDuanLei::assignFrom(const ObjectBase& other) {
  const auto* o = dynamic_cast<const rg_ODBCShuJuKuZiDuanLei*>(&other);
  if (o == nullptr) return 0;
  if (o == this) return 1;
  ComRef::operator=(*o);
  copyBaseState(*o);
  return 1;
}

bool rg_ODBCShuJuKuZiDuanLei::isKindOf(const ClassInfo& info) const {
  return classInfoIsKindOf(kClassInfo, info);
}

// ---------------------------------------------------------------------------
// rg_ODBCShuJuKuZiDuanJiGeLei: an ADO Fields collection.

const ClassInfo rg_ODBCShuJuKuZiDuanJiGeLei::kClassInfo{
    "rg_ODBCShuJuKu_com::rg_ODBCShuJuKuZiDuanJiGeLei", &ComRef::kClassInfo};

rg_ODBCShuJuKuZiDuanJiGeLei::rg_ODBCShuJuKuZiDuanJiGeLei(const ComRef& source) : ComRef(source) {
  copyBaseState(source);
}

rg_ODBCShuJuKuZiDuanLei rg_ODBCShuJuKuZiDuanJiGeLei::item(const Text& name) const {
  ComRef field;
  automation::getProperty(*this, u"Item", {FieldValue::text(name)}, field);
  return rg_ODBCShuJuKuZiDuanLei(field);
}

bool rg_ODBCShuJuKuZiDuanJiGeLei::equals(const ObjectBase& other) const {
  if (&other.classInfo() != &kClassInfo || !baseEquals(other)) return false;
  return sameComObject(*this, static_cast<const ComRef&>(other));
}

std::unique_ptr<ObjectBase> rg_ODBCShuJuKuZiDuanJiGeLei::create() const {
  return std::make_unique<rg_ODBCShuJuKuZiDuanJiGeLei>();
}

std::unique_ptr<ObjectBase> rg_ODBCShuJuKuZiDuanJiGeLei::clone() const {
  return std::make_unique<rg_ODBCShuJuKuZiDuanJiGeLei>(static_cast<const ComRef&>(*this));
}

int32_t rg_ODBCShuJuKuZiDuanJiGeLei::assignFrom(const ObjectBase& other) {
  const auto* o = dynamic_cast<const rg_ODBCShuJuKuZiDuanJiGeLei*>(&other);
  if (o == nullptr) return 0;
  if (o == this) return 1;
  ComRef::operator=(*o);
  copyBaseState(*o);
  return 1;
}

bool rg_ODBCShuJuKuZiDuanJiGeLei::isKindOf(const ClassInfo& info) const {
  return classInfoIsKindOf(kClassInfo, info);
}
