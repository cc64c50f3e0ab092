#include "db_check/check_run.h"

#include "db_check/interrupt.h"
#include "platform/com_apartment.h"

namespace dbcheck {

int CheckRun::runAll() {
  const char* stoppedBy = nullptr;
  for (const Check& check : allChecks()) {
    if (stoppedBy != nullptr) {
      log_.skipped(check.name, std::string("not run: ") + stoppedBy + " failed");
      continue;
    }
    std::string seen;
    const bool passed = check.run(state_, seen);
    log_.result(check.name, passed, seen);
    if (check.readyForTheRest != nullptr && !check.readyForTheRest(state_)) {
      stoppedBy = check.name;
    }
  }
  // Nothing of this run keeps a connection to the scratch database open.
  state_.tool.connection.closeAll();
  state_.admin.connection.closeAll();
  dropOnce();
  log_.summary();
  return log_.allPassed() ? 0 : 1;
}

void CheckRun::dropOnce() {
  // Waits for a CREATE or DROP in flight on the other thread.
  platform::CriticalSectionLock hold(state_.lifecycle);
  if (dropDone_ || !state_.owned) return;
  dropDone_ = true;
  std::string seen;
  const bool dropped = dropScratch(target_, texts_, seen);
  log_.result("drop", dropped, seen, Always::yes);
}

void CheckRun::interrupted(void* context) {
  CheckRun& run = *static_cast<CheckRun*>(context);
  // The checks' thread goes on until the process ends; its lines no longer appear.
  run.log_.silence();
  run.log_.line("interrupted: dropping the scratch database on a fresh connection", Always::yes);
  const platform::ComApartment com;
  run.dropOnce();
  run.log_.summary("; interrupted", Always::yes);
  exitNow(kInterruptedExitCode);
}

}  // namespace dbcheck
