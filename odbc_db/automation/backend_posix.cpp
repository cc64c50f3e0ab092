#include "odbc_db/automation/automation_backend.h"

namespace automation {

// No COM here, so no system ADO: only the odbc backend makes objects.
int32_t createAdoObject(TextView, ComRef& out) {
  out.clear();
  return 0;
}

}  // namespace automation
