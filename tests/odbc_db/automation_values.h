#pragma once
// Field values of every kind, built as a data source hands them out.
#include <cstdint>

#include "odbc_db/automation/field_value.h"

namespace values {

inline FieldValue empty() { return FieldValue(); }

inline FieldValue null() {
  FieldValue f;
  f.put()->vt = VT_NULL;
  return f;
}

inline FieldValue str(TextView t) { return FieldValue::text(t); }

inline FieldValue nullBstr() {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_BSTR;
  v->bstrVal = nullptr;
  return f;
}

inline FieldValue i2(int16_t x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_I2;
  v->iVal = x;
  return f;
}

inline FieldValue i4(int32_t x) { return FieldValue::int32(x); }

inline FieldValue ui4(uint32_t x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_UI4;
  v->ulVal = x;
  return f;
}

inline FieldValue ui1(uint8_t x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_UI1;
  v->bVal = x;
  return f;
}

inline FieldValue i8(int64_t x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_I8;
  v->llVal = x;
  return f;
}

inline FieldValue ui8(uint64_t x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_UI8;
  v->ullVal = x;
  return f;
}

inline FieldValue r4(float x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_R4;
  v->fltVal = x;
  return f;
}

inline FieldValue r8(double x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_R8;
  v->dblVal = x;
  return f;
}

inline FieldValue date(double x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_DATE;
  v->date = x;
  return f;
}

// Currency in ten-thousandths: currency(25000) is 2.5.
inline FieldValue currency(int64_t tenThousandths) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_CY;
  v->cyVal.int64 = tenThousandths;
  return f;
}

// mantissa / 10^scale; on Windows DECIMAL overlays the type tag, so it is
// written first.
inline FieldValue decimal(uint64_t mantissaLow, uint32_t mantissaHigh, uint8_t scale,
                          bool negative) {
  FieldValue f;
  VARIANT* v = f.put();
  DECIMAL d{};
  d.scale = scale;
  d.sign = negative ? 0x80 : 0;
  d.Hi32 = mantissaHigh;
  d.Lo64 = mantissaLow;
  v->decVal = d;
  v->vt = VT_DECIMAL;
  return f;
}

inline FieldValue vbool(bool x) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_BOOL;
  v->boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
  return f;
}

inline FieldValue error() {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_ERROR;
  v->scode = DISP_E_PARAMNOTFOUND;  // how a missing optional argument is passed
  return f;
}

inline FieldValue bytes(ULONG count) {
  FieldValue f;
  VARIANT* v = f.put();
  v->parray = SafeArrayCreateVector(VT_UI1, 0, count);
  v->vt = VT_ARRAY | VT_UI1;
  return f;
}

// A reference to `target`, which must outlive the value (it owns nothing).
inline FieldValue byref(VARTYPE vt, void* target) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = VT_BYREF | vt;
  v->byref = target;
  return f;
}

}  // namespace values
