#pragma once
// One run of the checks on a scratch database: made by the "create" check, dropped at the
// end on a fresh connection, and dropped as well when Ctrl+C comes in between.
#include <string>

#include "db_check/check_log.h"
#include "db_check/checks.h"

namespace dbcheck {

class CheckRun {
 public:
  CheckRun(const Target& target, const ScratchTexts& texts, CheckLog& log)
      : target_(target), texts_(texts), state_(target, texts), log_(log) {}
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  // Every check in order (the rest skipped once one leaves nothing to run them on), then the drop
  // and the summary. Answers the exit code: 0 when every check passed, else 1.
  int runAll();

  // The interrupt's handler (context: the run): drops the scratch database unless
  // that is done already, writes the summary and ends the process with 130. The run
  // must outlive any moment at which it can be called.
  static void interrupted(void* context);

 private:
  void dropOnce();

  const Target& target_;
  const ScratchTexts& texts_;
  CheckState state_;
  CheckLog& log_;
  bool dropDone_ = false;  // under state_.lifecycle
};

}  // namespace dbcheck
