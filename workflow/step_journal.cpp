/*
 * Turns a step's outcome into history records and writes them around each press. A StepJournal
 * made for a cleanup writes a cleanup-started record at once. ended() later writes the full record
 * with the time since then on the steady clock, plus a cleanup-interrupted record when the list
 * told of an unfinished cleanup. One made for an initialise writes nothing at construction and
 * only asks the history whether the last cleanup was interrupted.
 */
#include "workflow/step_journal.h"

#include "workflow/size_text.h"

namespace {

Text actionOf(StepKind step) {
  return Text(step == StepKind::cleanup ? history::kCleanupAction : history::kInitialiseAction);
}

// none and any value not named in the switch both give "none".
Text outcomeOf(StepResult result) {
  switch (result) {
    case StepResult::otherNode:
      return u"other-node";
    case StepResult::notConnected:
      return u"connect-failed";
    case StepResult::connected:
      return u"connected";
    case StepResult::cleanupDone:
      return u"cleaned";
    case StepResult::cleanupFailed:
      return u"cleanup-failed";
    case StepResult::none:
      break;
  }
  return u"none";
}

Text oneSize(bool read, int64_t pages) { return read ? sizeText(pages) : Text(u"unread"); }

Text sizesOf(const FileSizes& sizes) {
  // Empty when neither size was read, so a step that reported nothing leaves the field blank; a
  // single unread size shows as "unread" beside the other.
  if (!sizes.dataRead && !sizes.logRead) return {};
  return u"data=" + oneSize(sizes.dataRead, sizes.dataPages) + u" log=" +
         oneSize(sizes.logRead, sizes.logPages);
}

}  // namespace

HistoryRecord historyRecordOf(const StepOutcome& outcome, int64_t elapsedMs) {
  HistoryRecord record;
  record.action = actionOf(outcome.step);
  record.server = outcome.serverAddress;
  record.sizesBefore = sizesOf(outcome.sizesBefore);
  record.sizesAfter = sizesOf(outcome.sizesAfter);
  record.outcome = outcomeOf(outcome.result);
  record.messages = outcome.messages;
  record.logReuseWait = outcome.logReuseWait;
  record.recoveryAfter = outcome.recoveryModel;
  record.elapsedMs = elapsedMs;
  return record;
}

StepJournal::StepJournal(const HistoryWriter& history, StepKind step, const Text& serverAddress)
    : history_(history), start_(std::chrono::steady_clock::now()) {
  if (step == StepKind::initialise) {
    // An empty history folder skips the check, which then reads false.
    lastCleanupInterrupted_ =
        !history_.folder().empty() && ::lastCleanupInterrupted(history_.folder());
    return;
  }
  HistoryRecord started;
  started.action = actionOf(step);
  started.server = serverAddress;
  started.outcome = Text(history::kCleanupStarted);
  history_.append(started);
}

void StepJournal::ended(const StepOutcome& outcome) const {
  // The steady clock keeps the elapsed time unaffected by changes to the wall clock.
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  history_.append(historyRecordOf(
      outcome, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  if (outcome.interruptedCleanupTold) {
    HistoryRecord told;
    told.action = actionOf(StepKind::cleanup);
    told.server = outcome.serverAddress;
    told.outcome = Text(history::kCleanupInterrupted);
    told.recoveryAfter = outcome.recoveryModel;
    history_.append(told);
  }
}
