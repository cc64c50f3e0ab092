#include "odbc_db/automation/dispatch_object.h"

#include <array>

#include "platform/ascii_case.h"

namespace {

// No member of the object model takes more; more arguments are refused
// rather than allocated for, so that Invoke never needs the heap.
constexpr UINT kMaxArgs = 16;

// COM matches member names without regard to case.
bool sameName(const char16_t* a, const char16_t* b) {
  return text::equalsIgnoringAsciiCase(TextView(a), TextView(b));
}

bool isPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

// The only named argument this object model understands is the value of a
// property put.
bool namedArgsAccepted(WORD flags, const DISPPARAMS& params) {
  if (params.cNamedArgs == 0) return !isPut(flags);
  return isPut(flags) && params.cNamedArgs == 1 && params.rgdispidNamedArgs != nullptr &&
         params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
}

}  // namespace

HRESULT STDMETHODCALLTYPE DispatchObject::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DispatchObject::AddRef() {
  return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG STDMETHODCALLTYPE DispatchObject::Release() {
  const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT STDMETHODCALLTYPE DispatchObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;  // members are known by name only
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE DispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count,
                                                        LCID, DISPID* ids) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (names == nullptr || ids == nullptr) return E_POINTER;
  // Parameter names (names[1..]) are not supported: they stay unknown.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (names[0] == nullptr) return DISP_E_UNKNOWNNAME;
  for (const Member& m : members()) {
    if (sameName(m.name, ole::units(names[0]))) {
      ids[0] = m.id;
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE DispatchObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags,
                                                 DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                                 UINT*) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  bool known = false;
  for (const Member& m : members()) known = known || m.id == id;
  if (!known) return DISP_E_MEMBERNOTFOUND;

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const DISPPARAMS& p = params != nullptr ? *params : none;
  if (!namedArgsAccepted(flags, p)) return DISP_E_PARAMNOTFOUND;
  if (p.cArgs > kMaxArgs || p.cNamedArgs > p.cArgs) return DISP_E_BADPARAMCOUNT;
  if (p.cArgs > 0 && p.rgvarg == nullptr) return E_POINTER;

  // rgvarg holds the arguments last first; a property put's value (the named
  // argument) sits at index 0 and so lands last, where members expect it.
  std::array<const VARIANT*, kMaxArgs> args{};
  for (UINT i = 0; i < p.cArgs; ++i) {
    const VARIANT* a = &p.rgvarg[p.cArgs - 1 - i];
    if (a->vt == (VT_BYREF | VT_VARIANT)) {
      a = a->pvarVal;
      if (a == nullptr) return E_POINTER;
    }
    args[i] = a;
  }
  return invokeMember(id, flags, std::span<const VARIANT* const>(args.data(), p.cArgs), result);
}
