// BSTR, VARIANT lifetime and one-dimensional SAFEARRAYs, with the rules of
// the Windows API: strings are duplicated, interfaces get a reference of
// their own, arrays are copied element by element.
#include "core/oleauto_posix.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Array feature flags, with their Windows values: they tell which elements
// own something.
constexpr uint16_t FADF_BSTR = 0x100;
constexpr uint16_t FADF_UNKNOWN = 0x200;
constexpr uint16_t FADF_DISPATCH = 0x400;
constexpr uint16_t FADF_VARIANT = 0x800;

// The length prefix sits in the 4 bytes just before the characters; the
// block starts 8 bytes earlier so that the characters stay 8-aligned.
constexpr size_t kBstrHeader = 8;

// NOLINTNEXTLINE(readability-non-const-parameter): the answer writes the length
uint32_t& bstrBytes(BSTR s) {
  return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(s) - sizeof(uint32_t));
}

bool isKnownBase(VARTYPE base) {
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

bool isValidType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  const VARTYPE extra = vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF);
  if (extra != 0 || !isKnownBase(base)) return false;
  const bool flagged = (vt & (VT_ARRAY | VT_BYREF)) != 0;
  if (base == VT_VARIANT) return flagged;  // a bare VT_VARIANT holds nothing
  if (base == VT_EMPTY || base == VT_NULL) return !flagged;
  return true;
}

size_t elementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:  // each element a pointer: to the characters, or to the object
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(void*);
    case VT_DECIMAL:
      return sizeof(DECIMAL);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

uint16_t ownershipFeature(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_BSTR;
    case VT_UNKNOWN:
      return FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_DISPATCH;
    case VT_VARIANT:
      return FADF_VARIANT;
    default:
      return 0;
  }
}

// Releases what the elements own; the memory itself stays.
void clearElements(SAFEARRAY* psa) {
  const ULONG n = psa->rgsabound[0].cElements;
  if (psa->pvData == nullptr) return;
  if (psa->fFeatures & FADF_BSTR) {
    auto* e = static_cast<BSTR*>(psa->pvData);
    for (ULONG i = 0; i < n; ++i) SysFreeString(e[i]);
  } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* e = static_cast<IUnknown**>(psa->pvData);
    for (ULONG i = 0; i < n; ++i) {
      if (e[i] != nullptr) e[i]->Release();
    }
  } else if (psa->fFeatures & FADF_VARIANT) {
    auto* e = static_cast<VARIANT*>(psa->pvData);
    for (ULONG i = 0; i < n; ++i) VariantClear(&e[i]);
  }
}

// Gives the copy's elements their own strings, references and values.
HRESULT copyElements(const SAFEARRAY* from, SAFEARRAY* to) {
  const ULONG n = from->rgsabound[0].cElements;
  if (from->fFeatures & FADF_BSTR) {
    auto* src = static_cast<BSTR*>(from->pvData);
    auto* dst = static_cast<BSTR*>(to->pvData);
    for (ULONG i = 0; i < n; ++i) {
      if (src[i] == nullptr) continue;
      dst[i] = SysAllocStringLen(src[i], SysStringLen(src[i]));
      if (dst[i] == nullptr) return E_OUTOFMEMORY;
    }
  } else if (from->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* src = static_cast<IUnknown**>(from->pvData);
    auto* dst = static_cast<IUnknown**>(to->pvData);
    for (ULONG i = 0; i < n; ++i) {
      dst[i] = src[i];
      if (dst[i] != nullptr) dst[i]->AddRef();
    }
  } else if (from->fFeatures & FADF_VARIANT) {
    auto* src = static_cast<VARIANT*>(from->pvData);
    auto* dst = static_cast<VARIANT*>(to->pvData);
    for (ULONG i = 0; i < n; ++i) {
      const HRESULT hr = VariantCopy(&dst[i], &src[i]);
      if (FAILED(hr)) return hr;
    }
  } else if (n > 0) {
    std::memcpy(to->pvData, from->pvData, size_t(n) * from->cbElements);
  }
  return S_OK;
}

// The value a by-reference variant points at, as a variant of its own
// (a shallow view: nothing is duplicated or AddRef'd yet).
HRESULT dereference(const VARIANT& src, VARIANT& view) {
  VariantInit(&view);
  if (src.byref == nullptr) return E_INVALIDARG;
  const VARTYPE vt = src.vt & ~VT_BYREF;
  if (vt == VT_VARIANT) {
    const VARIANT& inner = *src.pvarVal;
    // A reference to a reference is not a valid variant.
    if (inner.vt & VT_BYREF) return E_INVALIDARG;
    view = inner;
    return S_OK;
  }
  view.vt = vt;
  if (vt & VT_ARRAY) {
    view.parray = *static_cast<SAFEARRAY**>(src.byref);
  } else if (vt == VT_DECIMAL) {
    view.decVal = *static_cast<DECIMAL*>(src.byref);
  } else {
    std::memcpy(&view.llVal, src.byref, elementSize(vt));
  }
  return S_OK;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* s) {
  if (s == nullptr) return nullptr;
  UINT n = 0;
  while (s[n] != 0) ++n;
  return SysAllocStringLen(s, n);
}

BSTR SysAllocStringLen(const OLECHAR* s, UINT length) {
  const size_t maxChars = (std::numeric_limits<uint32_t>::max() - kBstrHeader) / sizeof(OLECHAR);
  if (length >= maxChars) return nullptr;
  auto* block =
      static_cast<char*>(std::malloc(kBstrHeader + (size_t(length) + 1) * sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  auto* chars = reinterpret_cast<BSTR>(block + kBstrHeader);
  bstrBytes(chars) = uint32_t(length * sizeof(OLECHAR));
  if (s != nullptr) {
    std::memcpy(chars, s, length * sizeof(OLECHAR));
  } else {
    std::memset(chars, 0, length * sizeof(OLECHAR));
  }
  chars[length] = 0;
  return chars;
}

void SysFreeString(BSTR s) {
  if (s != nullptr) std::free(reinterpret_cast<char*>(s) - kBstrHeader);
}

UINT SysStringLen(BSTR s) { return s == nullptr ? 0 : bstrBytes(s) / sizeof(OLECHAR); }

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  const size_t size = elementSize(vt);
  if (size == 0) return nullptr;
  auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
  if (psa == nullptr) return nullptr;
  psa->cDims = 1;
  psa->fFeatures = ownershipFeature(vt);
  psa->cbElements = ULONG(size);
  psa->rgsabound[0] = {elements, lowerBound};
  // Zeroed elements are valid ones: null strings, null interfaces, VT_EMPTY.
  psa->pvData = std::calloc(elements == 0 ? 1 : elements, size);
  if (psa->pvData == nullptr) {
    std::free(psa);
    return nullptr;
  }
  return psa;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (psa == nullptr) return S_OK;
  clearElements(psa);
  std::free(psa->pvData);
  std::free(psa);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (psa == nullptr) return S_OK;
  if (psa->cDims != 1) return E_INVALIDARG;
  auto* copy = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  *copy = *psa;
  copy->cLocks = 0;
  const ULONG n = psa->rgsabound[0].cElements;
  copy->pvData = std::calloc(n == 0 ? 1 : n, psa->cbElements);
  if (copy->pvData == nullptr) {
    std::free(copy);
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = copyElements(psa, copy);
  if (FAILED(hr)) {
    SafeArrayDestroy(copy);  // what was copied so far is released again
    return hr;
  }
  *out = copy;
  return S_OK;
}

void VariantInit(VARIANTARG* v) { std::memset(v, 0, sizeof(VARIANT)); }

HRESULT VariantClear(VARIANTARG* v) {
  if (v == nullptr) return E_INVALIDARG;
  if (!isValidType(v->vt)) return DISP_E_BADVARTYPE;
  if ((v->vt & VT_BYREF) == 0) {
    if (v->vt & VT_ARRAY) {
      SafeArrayDestroy(v->parray);
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal != nullptr) {
      v->punkVal->Release();
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!isValidType(src->vt)) return DISP_E_BADVARTYPE;
  if (dest == src) return S_OK;
  // Built aside first, so that a failure leaves `dest` as it was.
  VARIANT copy = *src;
  if ((src->vt & VT_BYREF) == 0) {
    if (src->vt & VT_ARRAY) {
      const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
      if (FAILED(hr)) return hr;
    } else if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
      copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
      if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal != nullptr) {
      src->punkVal->AddRef();
    }
  }
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (!isValidType(src->vt)) return DISP_E_BADVARTYPE;
  if ((src->vt & VT_BYREF) == 0) return VariantCopy(dest, src);
  VARIANT view;
  HRESULT hr = dereference(*src, view);
  if (FAILED(hr)) return hr;
  // `dest` may be `src` itself: copy out of the view before clearing it.
  VARIANT copy;
  VariantInit(&copy);
  hr = VariantCopy(&copy, &view);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}
