// The ado backend: the system's ADO objects through COM. The caller's thread
// has COM initialised (the program does so, apartment-threaded, at start).
#include <objbase.h>

#include "odbc_db/automation/automation_backend.h"

namespace automation {

int32_t createAdoObject(TextView progId, ComRef& out) {
  out.clear();
  const Text name(progId);  // CLSIDFromProgID wants a NUL-terminated name
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(ole::chars(name), &clsid))) return 0;
  // Late binding only: every call goes through IDispatch, so ask for it directly.
  IDispatch* object = nullptr;
  const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                      IID_IDispatch, reinterpret_cast<void**>(&object));
  if (FAILED(hr) || object == nullptr) return 0;
  out.attach(object);
  return 1;
}

}  // namespace automation
