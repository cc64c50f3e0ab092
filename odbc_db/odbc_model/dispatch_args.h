#pragma once
// Reading the arguments our ADO members receive and filling their results.
#include <cstdint>
#include <span>

#include "core/com_ptr.h"
#include "core/oleauto.h"
#include "platform/text.h"

namespace odbcmodel {

using ArgList = std::span<const VARIANT* const>;

// Property reads come as DISPATCH_PROPERTYGET, from late-bound callers often
// with DISPATCH_METHOD as well; methods as DISPATCH_METHOD (possibly both).
inline bool isGet(WORD flags) { return (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0; }
inline bool isPut(WORD flags) { return (flags & DISPATCH_PROPERTYPUT) != 0; }
inline bool isCall(WORD flags) { return (flags & DISPATCH_METHOD) != 0; }

// An optional argument left out: absent, VT_EMPTY, or VT_ERROR (COM's
// DISP_E_PARAMNOTFOUND placeholder).
bool omitted(ArgList args, size_t index);

// The argument as text or a 32-bit integer through the standard coercion
// (references resolved); DISP_E_TYPEMISMATCH for NULL and what won't convert.
HRESULT argText(const VARIANT* arg, Text& out);
HRESULT argInt32(const VARIANT* arg, int32_t& out);

// Results; `result` may be null when the caller wants none.
HRESULT setInt32(VARIANT* result, int32_t value);
HRESULT setBool(VARIANT* result, bool value);
HRESULT setText(VARIANT* result, TextView value);
// Hands `object`'s reference to the result (none gives Nothing).
HRESULT setObject(VARIANT* result, ComPtr<IDispatch> object);

}  // namespace odbcmodel
