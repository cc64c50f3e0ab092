// VariantChangeType for the kinds the database layer meets, with OLE
// Automation's rules: integers widened with their sign, fractions rounded half
// to even, values that do not fit -> DISP_E_OVERFLOW, NULL, errors and arrays ->
// DISP_E_TYPEMISMATCH, an object through its default member. Targets: VT_BSTR,
// the integer kinds, VT_R8 and VT_R4; other targets answer E_NOTIMPL.
#include <cfloat>
#include <cstdint>
#include <string>

#include "core/com_ptr.h"
#include "core/oleauto_posix.h"
#include "core/variant_number_posix.h"

using ole_posix::Whole;

namespace {

// Owns one VARIANT for the length of a conversion.
struct Holder {
  VARIANT v;
  // Holder starts out VT_EMPTY. To move its contents elsewhere, copy `v` out and then VariantInit
  // it, so that the destructor's VariantClear does not free what was handed over.
  Holder() { VariantInit(&v); }
  ~Holder() { VariantClear(&v); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
};

// Negating through uint64_t keeps INT64_MIN exact: its magnitude becomes 2^63 with no signed
// overflow. For example, -5 gives {true, 5}.
Whole ofSigned(int64_t v) { return {v < 0, v < 0 ? 0 - uint64_t(v) : uint64_t(v)}; }
Whole ofUnsigned(uint64_t v) { return {false, v}; }

// Any kind not listed here, VT_BOOL included, answers DISP_E_TYPEMISMATCH. Callers that accept
// booleans must therefore handle VT_BOOL before they call this.
HRESULT toWhole(const VARIANT& in, Whole& w) {
  switch (in.vt) {
    case VT_EMPTY:
      w = {};
      return S_OK;
    case VT_I1:
      w = ofSigned(in.cVal);
      return S_OK;
    case VT_UI1:
      w = ofUnsigned(in.bVal);
      return S_OK;
    case VT_I2:
      w = ofSigned(in.iVal);
      return S_OK;
    case VT_UI2:
      w = ofUnsigned(in.uiVal);
      return S_OK;
    case VT_I4:
      w = ofSigned(in.lVal);
      return S_OK;
    case VT_UI4:
      w = ofUnsigned(in.ulVal);
      return S_OK;
    case VT_INT:
      w = ofSigned(in.intVal);
      return S_OK;
    case VT_UINT:
      w = ofUnsigned(in.uintVal);
      return S_OK;
    case VT_I8:
      w = ofSigned(in.llVal);
      return S_OK;
    case VT_UI8:
      w = ofUnsigned(in.ullVal);
      return S_OK;
    case VT_R4:
      return ole_posix::wholeFromDouble(in.fltVal, w);
    case VT_R8:
      return ole_posix::wholeFromDouble(in.dblVal, w);
    case VT_DATE:
      return ole_posix::wholeFromDouble(in.date, w);
    case VT_CY:
      return ole_posix::wholeFromCurrency(in.cyVal.int64, w);
    case VT_DECIMAL:
      return ole_posix::wholeFromDecimal(in.decVal, w);
    case VT_BSTR:
      // The length comes from SysStringLen, and the text reader still stops at the first NUL
      // inside it.
      return ole_posix::wholeFromText(in.bstrVal, SysStringLen(in.bstrVal), w);
    default:  // VT_NULL, VT_ERROR
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT toInteger(const VARIANT& in, VARTYPE vt, VARIANT& out) {
  Whole w;
  HRESULT hr = S_OK;
  // OLE keeps all the bits of VARIANT_TRUE (-1), unsigned targets included.
  const bool boolBits = in.vt == VT_BOOL;
  if (boolBits) {
    // A true boolean becomes -1, so signed targets get -1 through fitSigned. Unsigned targets skip
    // fitUnsigned, which would reject the sign, and store the all-ones `bits` instead: true to
    // VT_UI2 gives 0xFFFF, false gives 0.
    w = ofSigned(in.boolVal != 0 ? -1 : 0);
  } else {
    hr = toWhole(in, w);
    if (FAILED(hr)) return hr;
  }
  const uint64_t bits = boolBits && in.boolVal != 0 ? ~uint64_t(0) : 0;
  int64_t s = 0;
  uint64_t u = 0;
  switch (vt) {
    case VT_I1:
      // The union slot is written even when the fit fails. Only `out.vt` below marks success, so a
      // failed `out` keeps its VT_EMPTY type.
      hr = ole_posix::fitSigned(w, INT8_MIN, INT8_MAX, s);
      out.cVal = int8_t(s);
      break;
    case VT_I2:
      hr = ole_posix::fitSigned(w, INT16_MIN, INT16_MAX, s);
      out.iVal = int16_t(s);
      break;
    case VT_I4:
    // VT_INT shares VT_I4's 32-bit range and the lVal slot.
    case VT_INT:
      hr = ole_posix::fitSigned(w, INT32_MIN, INT32_MAX, s);
      out.lVal = int32_t(s);
      break;
    case VT_I8:
      hr = ole_posix::fitSigned(w, INT64_MIN, INT64_MAX, s);
      out.llVal = s;
      break;
    case VT_UI1:
      hr = boolBits ? S_OK : ole_posix::fitUnsigned(w, UINT8_MAX, u);
      out.bVal = uint8_t(boolBits ? bits : u);
      break;
    case VT_UI2:
      hr = boolBits ? S_OK : ole_posix::fitUnsigned(w, UINT16_MAX, u);
      out.uiVal = uint16_t(boolBits ? bits : u);
      break;
    case VT_UI4:
    case VT_UINT:
      hr = boolBits ? S_OK : ole_posix::fitUnsigned(w, UINT32_MAX, u);
      out.ulVal = uint32_t(boolBits ? bits : u);
      break;
    case VT_UI8:
      hr = boolBits ? S_OK : ole_posix::fitUnsigned(w, UINT64_MAX, u);
      out.ullVal = boolBits ? bits : u;
      break;
    default:
      return E_NOTIMPL;
  }
  if (SUCCEEDED(hr)) out.vt = vt;
  return hr;
}

HRESULT toDouble(const VARIANT& in, double& d) {
  switch (in.vt) {
    case VT_R4:
      d = in.fltVal;
      return S_OK;
    case VT_R8:
      d = in.dblVal;
      return S_OK;
    case VT_DATE:
      d = in.date;
      return S_OK;
    case VT_CY:
      // CY holds the value times 10000, so an int64 of 12345 becomes 1.2345.
      d = double(in.cyVal.int64) / 10000.0;
      return S_OK;
    case VT_DECIMAL:
      // A scale over 28 is refused here, as wholeFromDecimal and textOfDecimal also refuse it.
      if (in.decVal.scale > 28) return E_INVALIDARG;
      d = ole_posix::doubleFromDecimal(in.decVal);
      return S_OK;
    case VT_BOOL:
      d = in.boolVal != 0 ? -1.0 : 0.0;
      return S_OK;
    case VT_BSTR:
      return ole_posix::doubleFromText(in.bstrVal, SysStringLen(in.bstrVal), d);
    default: {
      Whole w;
      // Any kind not handled above, other than empty and the integer kinds, gets toWhole's
      // DISP_E_TYPEMISMATCH.
      const HRESULT hr = toWhole(in, w);  // empty and the integer kinds
      if (FAILED(hr)) return hr;
      d = w.negative ? -double(w.magnitude) : double(w.magnitude);
      return S_OK;
    }
  }
}

HRESULT toReal(const VARIANT& in, VARTYPE vt, VARIANT& out) {
  double d = 0;
  const HRESULT hr = toDouble(in, d);
  if (FAILED(hr)) return hr;
  if (vt == VT_R4) {
    // A magnitude above FLT_MAX, such as 1e39, answers DISP_E_OVERFLOW instead of being narrowed
    // to an infinite float.
    if (d > FLT_MAX || d < -FLT_MAX) return DISP_E_OVERFLOW;
    out.fltVal = float(d);
  } else {
    out.dblVal = d;
  }
  out.vt = vt;
  return S_OK;
}

HRESULT textOf(const VARIANT& in, std::string& text) {
  Whole w;
  switch (in.vt) {
    case VT_EMPTY:
      text.clear();
      return S_OK;
    case VT_BOOL:  // with no flags OLE writes booleans as numbers
      text = in.boolVal != 0 ? "-1" : "0";
      return S_OK;
    case VT_R4:
      text = ole_posix::textOfDouble(in.fltVal, 7);
      return S_OK;
    case VT_R8:
      text = ole_posix::textOfDouble(in.dblVal, 15);
      return S_OK;
    case VT_CY:
      text = ole_posix::textOfCurrency(in.cyVal.int64);
      return S_OK;
    case VT_DECIMAL:
      return ole_posix::textOfDecimal(in.decVal, text);
    case VT_DATE:
      return ole_posix::textOfDate(in.date, text);
    case VT_NULL:
    case VT_ERROR:
      return DISP_E_TYPEMISMATCH;
    default: {
      const HRESULT hr = toWhole(in, w);  // the integer kinds
      if (FAILED(hr)) return hr;
      // Subtracting 1 before negating keeps a magnitude of 2^63 in range: it gives -(2^63-1)-1 =
      // INT64_MIN. A magnitude of 5 gives -4-1 = -5.
      text = w.negative ? ole_posix::textOfSigned(-int64_t(w.magnitude - 1) - 1)
                        : ole_posix::textOfUnsigned(w.magnitude);
      return S_OK;
    }
  }
}

HRESULT toBstr(const VARIANT& in, VARIANT& out) {
  std::string text;
  const HRESULT hr = textOf(in, text);
  if (FAILED(hr)) return hr;
  // With a null source, SysAllocStringLen only reserves room for `text.size()` characters; the
  // loop below fills them. Empty text gives an empty BSTR.
  BSTR b = SysAllocStringLen(nullptr, UINT(text.size()));
  if (b == nullptr) return E_OUTOFMEMORY;
  for (size_t i = 0; i < text.size(); ++i) b[i] = OLECHAR(text[i]);  // ASCII only
  out.vt = VT_BSTR;
  out.bstrVal = b;
  return S_OK;
}

// An object converts through its default member (DISPID_VALUE), one level deep.
HRESULT defaultValue(const VARIANT& object, VARIANT& value) {
  // pdispVal and punkVal share one union slot, so this single test covers both VT_DISPATCH and
  // VT_UNKNOWN.
  if (object.punkVal == nullptr) return DISP_E_TYPEMISMATCH;
  ComPtr<IDispatch> d;
  if (object.vt == VT_DISPATCH) {
    d.reset(object.pdispVal);
  } else {
    void* found = nullptr;
    if (FAILED(object.punkVal->QueryInterface(IID_IDispatch, &found))) return DISP_E_TYPEMISMATCH;
    d.attach(static_cast<IDispatch*>(found));
  }
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const HRESULT hr = d->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                               &none, &value, nullptr, nullptr);
  // Any failure of Invoke is reported as DISP_E_TYPEMISMATCH rather than as its own code.
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  // A default value that is itself an object is refused, which keeps the lookup one level deep.
  // Masking with VT_TYPEMASK also catches by-reference and array forms of an object.
  if ((value.vt & VT_TYPEMASK) == VT_DISPATCH || (value.vt & VT_TYPEMASK) == VT_UNKNOWN) {
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

HRESULT coerce(const VARIANT& in, VARTYPE vt, VARIANT& out) {
  // When the types already match, the value is copied unchanged. Arrays on either side are never
  // converted.
  if (in.vt == vt) return VariantCopy(&out, &in);
  if ((in.vt & VT_ARRAY) != 0 || (vt & VT_ARRAY) != 0) return DISP_E_TYPEMISMATCH;
  switch (vt) {
    case VT_BSTR:
      return toBstr(in, out);
    case VT_R4:
    case VT_R8:
      return toReal(in, vt, out);
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
      return toInteger(in, vt, out);
    default:
      return E_NOTIMPL;
  }
}

}  // namespace

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, uint16_t, VARTYPE vt) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  // A by-reference target is refused, while a by-reference source is resolved below.
  if ((vt & VT_BYREF) != 0) return DISP_E_BADVARTYPE;
  // Work on a resolved copy: `dest` may be `src`, and stays as it was on failure.
  Holder in;
  // VariantCopyInd gives an owned, dereferenced copy. Because `dest` may alias `src`, all work
  // happens on this copy, and `dest` is touched only after every step has succeeded.
  HRESULT hr = VariantCopyInd(&in.v, src);
  if (FAILED(hr)) return hr;
  // An object converts to a different type through its default value. An object asked for its own
  // type falls through to the plain copy in coerce.
  if ((in.v.vt == VT_DISPATCH || in.v.vt == VT_UNKNOWN) && vt != in.v.vt) {
    Holder value;
    hr = defaultValue(in.v, value.v);
    if (FAILED(hr)) return hr;
    VariantClear(&in.v);
    // The default value is moved into `in`, and VariantInit on `value.v` stops its Holder from
    // freeing it a second time.
    in.v = value.v;
    VariantInit(&value.v);
  }
  Holder out;
  hr = coerce(in.v, vt, out.v);
  if (FAILED(hr)) return hr;
  // `dest` is cleared only now, after the conversion has succeeded, so a failed call leaves it as
  // it was.
  hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  *dest = out.v;
  VariantInit(&out.v);  // handed over to `dest`
  return S_OK;
}
