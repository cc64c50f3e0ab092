#pragma once
// The EXCEPINFO an automation object fills when it raises (DISP_E_EXCEPTION).
#include "core/oleauto.h"

namespace automation {

// Fills in what the object deferred (pfnDeferredFillIn), where the system's
// EXCEPINFO has that; the OLE subset's objects fill theirs at once.
void completeException(EXCEPINFO& e);

}  // namespace automation
