/*
 * Converts incoming dispatch arguments to text or 32-bit integers through one coerce helper, and
 * writes typed results into caller-supplied VARIANTs. LocalVariant owns each temporary VARIANT, so
 * converted values and resolved references are freed on every return path.
 */
#include "odbc_db/odbc_model/dispatch_args.h"

namespace odbcmodel {
namespace {

// RAII for a VARIANT of our own.
class LocalVariant {
 public:
  LocalVariant() { VariantInit(&v_); }
  ~LocalVariant() { VariantClear(&v_); }
  LocalVariant(const LocalVariant&) = delete;
  LocalVariant& operator=(const LocalVariant&) = delete;
  VARIANT* get() { return &v_; }

 private:
  VARIANT v_;
};

HRESULT coerce(const VARIANT* arg, VARTYPE target, LocalVariant& out) {
  if (arg == nullptr) return DISP_E_PARAMNOTFOUND;
  LocalVariant direct;
  const VARIANT* source = arg;
  if ((arg->vt & VT_BYREF) != 0) {
    // A by-reference argument is first copied out of its reference, so the checks and the
    // conversion below see the referenced value.
    const HRESULT hr = VariantCopyInd(direct.get(), const_cast<VARIANT*>(arg));
    if (FAILED(hr)) return hr;
    source = direct.get();
  }
  // NULL and Empty are rejected here, whatever VariantChangeType would make of them.
  if (source->vt == VT_NULL || source->vt == VT_EMPTY) return DISP_E_TYPEMISMATCH;
  return VariantChangeType(out.get(), const_cast<VARIANT*>(source), 0, target);
}

}  // namespace

bool omitted(ArgList args, size_t index) {
  if (index >= args.size() || args[index] == nullptr) return true;
  const VARTYPE vt = args[index]->vt;
  return vt == VT_EMPTY || vt == VT_ERROR;
}

HRESULT argText(const VARIANT* arg, Text& out) {
  LocalVariant v;
  const HRESULT hr = coerce(arg, VT_BSTR, v);
  if (FAILED(hr)) return hr;
  const BSTR b = v.get()->bstrVal;
  // A null BSTR counts as empty text of length 0.
  out.assign(reinterpret_cast<const char16_t*>(b), b != nullptr ? SysStringLen(b) : 0);
  return S_OK;
}

HRESULT argInt32(const VARIANT* arg, int32_t& out) {
  LocalVariant v;
  const HRESULT hr = coerce(arg, VT_I4, v);
  if (FAILED(hr)) return hr;
  out = v.get()->lVal;
  return S_OK;
}

HRESULT setInt32(VARIANT* result, int32_t value) {
  if (result != nullptr) {
    // Each setter resets the result before filling it, and does nothing but return S_OK when the
    // result is null.
    VariantInit(result);
    result->vt = VT_I4;
    result->lVal = value;
  }
  return S_OK;
}

HRESULT setBool(VARIANT* result, bool value) {
  if (result != nullptr) {
    VariantInit(result);
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  return S_OK;
}

HRESULT setText(VARIANT* result, TextView value) {
  if (result == nullptr) return S_OK;
  VariantInit(result);
  BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()),
                             static_cast<UINT>(value.size()));
  if (b == nullptr) return E_OUTOFMEMORY;
  result->vt = VT_BSTR;
  result->bstrVal = b;
  return S_OK;
}

HRESULT setObject(VARIANT* result, ComPtr<IDispatch> object) {
  if (result == nullptr) return S_OK;  // `object` goes with its reference
  VariantInit(result);
  result->vt = VT_DISPATCH;
  // detach hands the reference to the VARIANT, whose owner then releases it.
  result->pdispVal = object.detach();
  return S_OK;
}

}  // namespace odbcmodel
