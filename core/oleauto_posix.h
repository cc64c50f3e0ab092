/*
 * Mirrors the Windows automation types with plain structs, constants and two abstract interfaces,
 * so code written against that API compiles unchanged. A variant's vt tag decides which union
 * member is live and what VariantClear releases. The string, array and variant functions allocate,
 * copy and free through each other.
 */
#pragma once
// The subset of COM and OLE Automation that the database layer uses, for
// systems without them: IUnknown/IDispatch, BSTR, VARIANT, DISPPARAMS and the
// Variant* functions, with the names, values and rules of the Windows API, so
// the automation code and the object model above it are one portable code.
#include <cstddef>
#include <cstdint>

#define STDMETHODCALLTYPE

using HRESULT = int32_t;
using ULONG = uint32_t;
using UINT = unsigned int;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using LCID = uint32_t;
using DISPID = int32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using BSTR = OLECHAR*;
using DATE = double;
using SCODE = int32_t;

// Compared by operator== with memcmp over all 16 bytes; the fields fill them without padding, so
// only field values decide.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
bool operator==(const GUID& a, const GUID& b);
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
extern const IID IID_NULL;
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;

// Failure codes have the top bit set, so the cast makes them negative. FAILED tests only the sign,
// and S_FALSE still counts as success.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A vt is one base code within VT_TYPEMASK plus the VT_ARRAY and VT_BYREF bits, so a byte array is
// VT_ARRAY | VT_UI1 = 0x2011. Any other bit gives DISP_E_BADVARTYPE.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0fff,
};

union CY {
  struct {
    uint32_t Lo;
    int32_t Hi;
  } s;
  int64_t int64;
};

struct DECIMAL {
  uint16_t wReserved;
  uint8_t scale;
  uint8_t sign;  // 0x80 = negative
  uint32_t Hi32;
  uint64_t Lo64;
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};
// One-dimensional arrays only (binary column values as VT_ARRAY | VT_UI1).
struct SAFEARRAY {
  uint16_t cDims;
  // Set from the element type at creation; clearing and copying read only these bits to tell
  // strings, interfaces and variants from plain data.
  uint16_t fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  // Has room for at least one element even when cElements is 0, so a created array has non-null
  // data.
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};
// Element types with no size, such as VT_EMPTY or VT_NULL, give nullptr.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);

// The protected destructor forbids deleting through this interface; lifetime goes only through
// AddRef and Release.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
struct VARIANT;
using VARIANTARG = VARIANT;

// VT_DISPATCH and VT_UNKNOWN pointers share storage, so clear and copy use punkVal for both. A
// VT_BYREF variant holds a pointer in byref and never owns its target.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    int64_t llVal;
    int32_t lVal;
    uint8_t bVal;
    int16_t iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    struct IDispatch* pdispVal;
    SAFEARRAY* parray;
    int8_t cVal;
    uint16_t uiVal;
    uint32_t ulVal;
    uint64_t ullVal;
    int32_t intVal;
    uint32_t uintVal;
    VARIANT* pvarVal;
    void* byref;
    int32_t* plVal;
    BSTR* pbstrVal;
  };
  DECIMAL decVal;  // kept apart from the union here: only VT_DECIMAL uses it
};

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  void* pfnDeferredFillIn;
  SCODE scode;
};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

// BSTR: length-prefixed (bytes, 32-bit, just before the characters), NUL-terminated.
BSTR SysAllocString(const OLECHAR* s);
// Length is in UTF-16 units, and a null s gives that many zero units, followed by a NUL. For
// example, length 3 allocates 8 + 4 × 2 = 16 bytes and stores 6 in the prefix. Too large a length
// gives nullptr.
BSTR SysAllocStringLen(const OLECHAR* s, UINT length);
void SysFreeString(BSTR s);
// Halves the byte prefix, so embedded NULs count; nullptr gives 0.
UINT SysStringLen(BSTR s);

void VariantInit(VARIANTARG* v);
// Releases owned contents only when VT_BYREF is clear, then zeroes everything. An invalid vt
// returns DISP_E_BADVARTYPE and leaves the variant untouched.
HRESULT VariantClear(VARIANTARG* v);
// dest is cleared before the copy lands, so it must hold a valid variant or zeros. Strings and
// arrays are duplicated and interfaces AddRef'd, while a VT_BYREF source is copied as the bare
// pointer.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// Copies the value a VT_BYREF variant points at. A null pointer, or a referenced VARIANT that is
// itself by reference, gives E_INVALIDARG.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
// The standard coercion; flags 0. Supports the scalar kinds, VT_BSTR and VT_I8
// targets as OLE Automation does (integers widened with sign, text that reads as
// a number, fractions rounded half to even, overflow -> DISP_E_OVERFLOW,
// VT_NULL -> DISP_E_TYPEMISMATCH).
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, uint16_t flags, VARTYPE vt);

inline VARTYPE V_VT(const VARIANT* v) { return v->vt; }
