#include "odbc_db/automation/automation_backend.h"

#include "odbc_db/automation/automation.h"

namespace automation {
namespace {

#if defined(_WIN32)
constexpr bool kHaveCom = true;
#else
constexpr bool kHaveCom = false;
#endif

// Where COM exists the system's ADO is the default; elsewhere only our own
// object model can stand behind the operations.
Backend current = kHaveCom ? Backend::ado : Backend::odbc;
ObjectFactory testFactory = nullptr;
void* testContext = nullptr;

}  // namespace

bool backendAvailable(Backend b) { return b == Backend::odbc || kHaveCom; }

void setBackend(Backend b) {
  if (backendAvailable(b)) current = b;
}

Backend backend() { return current; }

void setTestFactory(ObjectFactory factory, void* context) {
  testFactory = factory;
  testContext = context;
}

int32_t createObject(TextView progId, ComRef& out) {
  out.clear();
  if (testFactory != nullptr) {
    const int32_t answer = testFactory(testContext, progId, out);
    if (answer == 1 && !out.empty()) return 1;
    out.clear();
    if (answer == -1) return 0;
  }
  const int32_t made =
      current == Backend::ado ? createAdoObject(progId, out) : createOdbcObject(progId, out);
  if (made == 1 && !out.empty()) return 1;
  out.clear();
  return 0;
}

}  // namespace automation
