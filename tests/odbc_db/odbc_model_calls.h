#pragma once
// Late-bound calls on the ODBC object model for its tests, keeping the
// HRESULT (the automation layer only answers 1/0) so a test can tell which
// ADO rule refused a call.
#include <initializer_list>
#include <iterator>
#include <vector>

#include "core/com_ref.h"
#include "odbc_db/automation/field_value.h"

namespace modeltest {

// Invoke by name; arguments in natural order, as a caller writes them.
inline HRESULT invoke(const ComRef& object, const char16_t* member, WORD flags,
                      std::initializer_list<FieldValue> args, FieldValue* result = nullptr) {
  if (object.empty()) return E_POINTER;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR name = reinterpret_cast<LPOLESTR>(const_cast<char16_t*>(member));
  HRESULT hr = object.get()->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  std::vector<VARIANT> reversed;
  reversed.reserve(args.size());
  for (auto it = std::rbegin(args); it != std::rend(args); ++it) reversed.push_back(it->get());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if ((flags & DISPATCH_PROPERTYPUT) != 0) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  FieldValue ignored;
  FieldValue& out = result != nullptr ? *result : ignored;
  return object.get()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, out.put(), nullptr,
                              nullptr);
}

inline HRESULT call(const ComRef& object, const char16_t* method,
                    std::initializer_list<FieldValue> args = {}) {
  return invoke(object, method, DISPATCH_METHOD, args);
}

inline HRESULT get(const ComRef& object, const char16_t* property, FieldValue& out,
                   std::initializer_list<FieldValue> args = {}) {
  return invoke(object, property, DISPATCH_PROPERTYGET, args, &out);
}

inline HRESULT put(const ComRef& object, const char16_t* property, const FieldValue& value) {
  return invoke(object, property, DISPATCH_PROPERTYPUT, {value});
}

// An object-valued property (Fields, Item); empty when it fails or is Nothing.
inline ComRef getObject(const ComRef& object, const char16_t* property,
                        std::initializer_list<FieldValue> args = {}) {
  FieldValue v;
  if (FAILED(get(object, property, v, args)) || v.type() != VT_DISPATCH) return {};
  return ComRef(v.get().pdispVal);
}

// Value of Item(name) on the Recordset's Fields, with the HRESULT of the Value read.
inline HRESULT fieldValue(const ComRef& recordset, const char16_t* name, FieldValue& out) {
  const ComRef field =
      getObject(getObject(recordset, u"Fields"), u"Item", {FieldValue::text(name)});
  if (field.empty()) return E_FAIL;
  return get(field, u"Value", out);
}

inline int32_t int32Of(const ComRef& object, const char16_t* property) {
  FieldValue v;
  if (FAILED(get(object, property, v)) || v.type() != VT_I4) return -999;
  return v.get().lVal;
}

inline bool boolOf(const ComRef& object, const char16_t* property) {
  FieldValue v;
  return SUCCEEDED(get(object, property, v)) && v.type() == VT_BOOL &&
         v.get().boolVal == VARIANT_TRUE;
}

}  // namespace modeltest
