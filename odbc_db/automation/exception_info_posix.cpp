#include "odbc_db/automation/exception_info.h"

namespace automation {

// The OLE subset has no deferred fill-in: its objects fill EXCEPINFO at once.
void completeException(EXCEPINFO&) {}

}  // namespace automation
