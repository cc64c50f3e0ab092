#include "odbc_db/automation/automation.h"

#include <array>
#include <new>

#include "odbc_db/automation/exception_info.h"

namespace automation {
namespace {

// The widest call of the object model (Recordset.Open) takes five.
constexpr size_t kMaxArgs = 16;

// Each thread's own: the objects are confined to the thread that made them.
thread_local CallError lastCallError;

// Owns the strings an object leaves in the EXCEPINFO it fills when it raises.
class ExceptionInfo {
 public:
  ExceptionInfo() : e_{} {}
  ~ExceptionInfo() {
    SysFreeString(e_.bstrSource);
    SysFreeString(e_.bstrDescription);
    SysFreeString(e_.bstrHelpFile);
  }
  ExceptionInfo(const ExceptionInfo&) = delete;
  ExceptionInfo& operator=(const ExceptionInfo&) = delete;
  EXCEPINFO* get() { return &e_; }

 private:
  EXCEPINFO e_;
};

// The exception's code and texts are only meaningful with DISP_E_EXCEPTION.
void noteOutcome(HRESULT hr, EXCEPINFO& e) {
  CallError& last = lastCallError;
  last.source.clear();
  last.description.clear();
  last.code = SUCCEEDED(hr) ? 0 : hr;
  if (hr != DISP_E_EXCEPTION) return;
  completeException(e);
  if (e.scode != 0) last.code = e.scode;
  try {
    last.source = ole::textUpToNul(e.bstrSource);
    last.description = ole::textUpToNul(e.bstrDescription);
  } catch (const std::bad_alloc&) {
    last.source.clear();  // the code alone then
    last.description.clear();
  }
}

// Looks `name` up and invokes it with `args` in natural order. A property put
// passes its value as the named argument DISPID_PROPERTYPUT.
HRESULT invokeMember(const ComRef& object, TextView name, WORD flags, const FieldValue* args,
                     size_t count, VARIANT* result, EXCEPINFO* exception) {
  IDispatch* d = object.get();
  if (d == nullptr || count > kMaxArgs) return E_INVALIDARG;
  Text nameCopy;
  try {
    nameCopy.assign(name);  // GetIDsOfNames wants a writable, NUL-terminated string
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  LPOLESTR names[1] = {reinterpret_cast<LPOLESTR>(nameCopy.data())};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // Invoke takes the arguments last first. They are lent, not copied: the
  // callee does not own them.
  std::array<VARIANTARG, kMaxArgs> reversed;
  for (size_t i = 0; i < count; ++i) reversed[count - 1 - i] = args[i].get();
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{count > 0 ? reversed.data() : nullptr, nullptr, UINT(count), 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception, nullptr);
}

HRESULT invoke(const ComRef& object, TextView name, WORD flags, const FieldValue* args,
               size_t count, VARIANT* result) {
  ExceptionInfo exception;
  const HRESULT hr = invokeMember(object, name, flags, args, count, result, exception.get());
  noteOutcome(hr, *exception.get());
  return hr;
}

HRESULT invoke(const ComRef& object, TextView name, WORD flags, Args args, VARIANT* result) {
  return invoke(object, name, flags, args.begin(), args.size(), result);
}

// The object in a call's result: VT_DISPATCH as it is, VT_UNKNOWN through
// QueryInterface; anything else is no object.
bool takeObject(const FieldValue& result, ComRef& out) {
  const FieldValue v = FieldValue::copyResolved(result.get());
  const VARIANT& r = v.get();
  if (r.vt == VT_DISPATCH && r.pdispVal != nullptr) {
    out = ComRef(r.pdispVal);
    return true;
  }
  if (r.vt == VT_UNKNOWN && r.punkVal != nullptr) {
    IDispatch* d = nullptr;
    if (SUCCEEDED(r.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) &&
        d != nullptr) {
      out.attach(d);
      return true;
    }
  }
  return false;
}

}  // namespace

const CallError& lastError() { return lastCallError; }

int32_t getProperty(const ComRef& object, TextView name, Args args, ComRef& out) {
  out.clear();
  FieldValue result;
  if (FAILED(invoke(object, name, DISPATCH_PROPERTYGET, args, result.put()))) return 0;
  return takeObject(result, out) ? 1 : 0;
}

int32_t getProperty(const ComRef& object, TextView name, Args args, FieldValue& out) {
  if (FAILED(invoke(object, name, DISPATCH_PROPERTYGET, args, out.put()))) {
    out.clear();
    return 0;
  }
  return 1;
}

int32_t setProperty(const ComRef& object, TextView name, const FieldValue& value) {
  return SUCCEEDED(invoke(object, name, DISPATCH_PROPERTYPUT, &value, 1, nullptr)) ? 1 : 0;
}

int32_t callMethod(const ComRef& object, TextView name, Args args) {
  FieldValue result;  // whatever the method answers is released here
  return SUCCEEDED(invoke(object, name, DISPATCH_METHOD, args, result.put())) ? 1 : 0;
}

int32_t callMethod(const ComRef& object, TextView name, Args args, ComRef& out) {
  out.clear();
  FieldValue result;
  // Late-bound callers ask for "method or property", as ADO's own clients do.
  const WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  if (FAILED(invoke(object, name, flags, args, result.put()))) return 0;
  takeObject(result, out);  // Nothing is a successful answer: `out` stays empty
  return 1;
}

}  // namespace automation
