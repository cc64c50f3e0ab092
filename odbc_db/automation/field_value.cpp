#include "odbc_db/automation/field_value.h"

#include <utility>

#include "core/com_ptr.h"
#include "core/com_ref.h"

namespace {

// The Windows declarations take non-const sources; none of these calls
// changes its source.
VARIANT* source(const VARIANT& v) { return const_cast<VARIANT*>(&v); }

// The copy of `v` that a conversion works on; false when it can't be had.
bool resolvedCopy(const VARIANT& v, FieldValue& copy) {
  if (SUCCEEDED(VariantCopyInd(copy.put(), source(v)))) return true;
  copy.clear();
  return false;
}

}  // namespace

FieldValue::FieldValue(const FieldValue& other) {
  VariantInit(&v_);
  if (FAILED(VariantCopy(&v_, source(other.v_)))) VariantInit(&v_);
}

FieldValue& FieldValue::operator=(const FieldValue& other) {
  if (this != &other) {
    FieldValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

FieldValue::FieldValue(FieldValue&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }

FieldValue& FieldValue::operator=(FieldValue&& other) noexcept {
  if (this != &other) {
    VariantClear(&v_);
    v_ = other.v_;
    VariantInit(&other.v_);
  }
  return *this;
}

FieldValue FieldValue::text(TextView t) {
  FieldValue f;
  BSTR b = ole::allocBstr(t);
  if (b != nullptr) {
    f.v_.vt = VT_BSTR;
    f.v_.bstrVal = b;
  }
  return f;
}

FieldValue FieldValue::int32(int32_t v) {
  FieldValue f;
  f.v_.vt = VT_I4;
  f.v_.lVal = v;
  return f;
}

FieldValue FieldValue::object(const ComRef& r) {
  FieldValue f;
  f.v_.vt = VT_DISPATCH;
  f.v_.pdispVal = ComPtr<IDispatch>(r.get()).detach();  // a reference of the value's own
  return f;
}

FieldValue FieldValue::unknown(const ComRef& r) {
  FieldValue f;
  f.v_.vt = VT_UNKNOWN;
  f.v_.punkVal = ComPtr<IUnknown>(r.get()).detach();  // a reference of the value's own
  return f;
}

FieldValue FieldValue::copyResolved(const VARIANT& v) {
  FieldValue f;
  resolvedCopy(v, f);
  return f;
}

VARIANT* FieldValue::put() {
  if (FAILED(VariantClear(&v_))) VariantInit(&v_);  // a bad type tag owns nothing we know of
  return &v_;
}

Text FieldValue::toText() const {
  if ((v_.vt & VT_ARRAY) != 0) return {};
  FieldValue copy;
  if (!resolvedCopy(v_, copy)) return {};
  if (copy.v_.vt != VT_BSTR && FAILED(VariantChangeType(&copy.v_, &copy.v_, 0, VT_BSTR))) {
    return {};
  }
  return ole::textUpToNul(copy.v_.bstrVal);
}

int64_t FieldValue::toInteger() const {
  if ((v_.vt & VT_ARRAY) != 0) return 0;
  FieldValue copy;
  if (!resolvedCopy(v_, copy)) return 0;
  if (copy.v_.vt != VT_I8 && FAILED(VariantChangeType(&copy.v_, &copy.v_, 0, VT_I8))) return 0;
  return copy.v_.llVal;
}
