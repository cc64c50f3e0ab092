#include "odbc_db/automation/exception_info.h"

namespace automation {

// An object may leave its texts to a function that fills them on demand.
void completeException(EXCEPINFO& e) {
  if (e.pfnDeferredFillIn == nullptr) return;
  const auto fill = e.pfnDeferredFillIn;
  e.pfnDeferredFillIn = nullptr;
  fill(&e);
}

}  // namespace automation
