#pragma once
// One value of a database field, as an OLE Automation VARIANT that it owns.
#include <cstdint>

#include "core/oleauto.h"

class ComRef;

class FieldValue {
 public:
  FieldValue() { VariantInit(&v_); }  // empty (VT_EMPTY)
  ~FieldValue() { VariantClear(&v_); }
  FieldValue(const FieldValue& other);             // deep copy (VariantCopy)
  FieldValue& operator=(const FieldValue& other);  // deep copy
  FieldValue(FieldValue&& other) noexcept;
  FieldValue& operator=(FieldValue&& other) noexcept;

  // Argument values for automation calls.
  static FieldValue text(TextView t);          // VT_BSTR
  static FieldValue int32(int32_t v);          // VT_I4
  static FieldValue object(const ComRef& r);   // VT_DISPATCH with its own reference
  static FieldValue unknown(const ComRef& r);  // VT_UNKNOWN with its own reference
  // A copy of `v` with any reference resolved (VariantCopyInd); empty on failure.
  static FieldValue copyResolved(const VARIANT& v);

  VARTYPE type() const { return v_.vt; }
  bool isEmpty() const { return v_.vt == VT_EMPTY; }
  const VARIANT& get() const { return v_; }
  VARIANT* put();  // clears, then gives the VARIANT to be filled
  void clear() { VariantClear(&v_); }

  // Value to text: strings unchanged up to the first NUL, other kinds through
  // the standard coercion; empty, NULL, arrays and failures give empty text.
  Text toText() const;
  // Value to a signed 64-bit integer through the standard coercion; empty,
  // NULL, arrays, non-numeric text and out-of-range values give 0.
  int64_t toInteger() const;

 private:
  VARIANT v_;
};
