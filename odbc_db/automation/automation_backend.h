#pragma once
// Where createObject gets its objects from.
//   odbc: the project's own ADO object model over ODBC (every platform).
//   ado:  the system's ADO through COM (Windows only).
#include <cstdint>

#include "core/com_ref.h"

namespace automation {

enum class Backend { odbc, ado };

void setBackend(Backend b);  // ado is refused (ignored) where there is no COM
Backend backend();
bool backendAvailable(Backend b);

// Test hook: when set, createObject asks this factory first; answering 1 with
// `out` filled ends the lookup, answering -1 makes createObject fail (a class
// that can't be created), answering 0 falls through to the backend.
using ObjectFactory = int32_t (*)(void* context, TextView progId, ComRef& out);
void setTestFactory(ObjectFactory factory, void* context);

// The backends' creators (one per platform file).
int32_t createOdbcObject(TextView progId, ComRef& out);
int32_t createAdoObject(TextView progId, ComRef& out);  // answers 0 without COM

}  // namespace automation
