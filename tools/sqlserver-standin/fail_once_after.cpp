/*
 * A mutex-guarded latch moves from waiting to armed on a statement containing after_, then returns
 * true once, for the next statement containing match_.
 */
#include "fail_once_after.h"

#include "text.h"

namespace standin {

bool FailOnceAfter::fails(std::string_view statement) {
  std::lock_guard lock(mutex_);
  if (stage_ == Stage::kWaiting && containsNoCase(statement, after_)) {
    stage_ = Stage::kArmed;  // the statement that arms it runs
  } else if (stage_ == Stage::kArmed && containsNoCase(statement, match_)) {
    stage_ = Stage::kSpent;
    return true;
  }
  return false;
}

}  // namespace standin
