#pragma once
// The four automation operations through which the database layer drives its
// ADO objects. Each answers 1 on success and 0 on failure and throws nothing;
// what a failed property or method call met is kept per thread (lastError).
// Members are looked up by name (GetIDsOfNames), arguments are positional and
// passed to Invoke in reverse order.
#include <cstdint>
#include <initializer_list>

#include "core/com_ref.h"
#include "odbc_db/automation/field_value.h"

namespace automation {

using Args = std::initializer_list<FieldValue>;

// A new object from its ProgID ("ADODB.Connection", "ADODB.recordset") through
// the backend in use; `out` is empty on failure.
int32_t createObject(TextView progId, ComRef& out);
// Property read with the result taken as an object reference (empty when the
// result is no object).
int32_t getProperty(const ComRef& object, TextView name, Args args, ComRef& out);
// Property read with the result taken as a variant (empty on failure).
int32_t getProperty(const ComRef& object, TextView name, Args args, FieldValue& out);
int32_t setProperty(const ComRef& object, TextView name, const FieldValue& value);
int32_t callMethod(const ComRef& object, TextView name, Args args);
// Method call whose result is an object (DISPATCH_METHOD | DISPATCH_PROPERTYGET,
// as late-bound callers do), e.g. Recordset.NextRecordset; `out` is empty when
// the method answers no object (Nothing).
int32_t callMethod(const ComRef& object, TextView name, Args args, ComRef& out);

// What the last property or method call on this thread met: its HRESULT (the
// exception's own code when the object raised one through EXCEPINFO, as ADO
// does) and the exception's source and description as the object gave them,
// empty when it gave none. A call that succeeded leaves code 0 and no texts.
// Per thread, as the objects themselves are: a call on one thread never
// changes what another thread reads.
struct CallError {
  int32_t code = 0;
  Text source;
  Text description;
};
const CallError& lastError();

}  // namespace automation
