// Saying why: the reasons added after a step's own lines, from the settings,
// the server's messages and the diagnostic queries (diagnosis.h). Every reason
// is cut to the list's width, three lines at most, and kept whole in
// outcome(). After a failed connection and after a cleanup the list shows the
// first reason line.
#include "workflow/diagnosis.h"
#include "workflow/line_fit.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/reason_texts.h"
#include "workflow/reasons.h"
#include "workflow/size_text.h"

using namespace reason_texts;

namespace {

constexpr std::size_t kMaxLinesPerReason = 3;
// The same number as in reasons.cpp; here it is looked for directly among the batch's raw
// messages.
constexpr int32_t kLogEndInUse = 9008;

// Only FULL and BULK_LOGGED count. An unread state or any other model, SIMPLE included, gives
// false, so explainLargeLogAtStart leaves the log-backup facts unknown.
bool canHaveLogBackups(const DatabaseState& state) {
  const Text model = reasons::serverWord(state.recoveryModel);
  return state.read && (model == u"FULL" || model == u"BULK_LOGGED");
}

}  // namespace

// Must run before appendReason and noteMessages, which add to outcome_. Only a cleanup takes the
// last report's sizes as its before-sizes; an initialise leaves sizesBefore unread. Both list
// markers go back to -1, meaning no reason yet.
void LogCleanupWorkflow::startStep(StepKind step) {
  outcome_ = {};
  outcome_.step = step;
  if (step == StepKind::cleanup) outcome_.sizesBefore = facts_.lastSizes;
  outcome_.facts = facts_;
  firstReasonLine_ = -1;
  lastLine_ = -1;
}

// Adds the database's last messages to the step's outcome as well as returning them, so it belongs
// right after the database call whose messages it collects.
std::vector<ServerMessage> LogCleanupWorkflow::noteMessages() {
  std::vector<ServerMessage> messages = database_.lastMessages();
  outcome_.messages.insert(outcome_.messages.end(), messages.begin(), messages.end());
  return messages;
}

// Returns the list index of the reason's first line, or -1 when fitToList gave no lines.
// firstReasonLine_ keeps the first line of the step's first reason, and lastLine_ the last line
// appended.
int32_t LogCleanupWorkflow::appendReason(const Text& reason) {
  outcome_.reasons.push_back(reason);
  int32_t first = -1;
  for (const Text& line : fitToList(window_, reason, kMaxLinesPerReason)) {
    const int32_t index = window_.appendLine(line);
    if (first < 0) first = index;
    lastLine_ = index;
  }
  if (firstReasonLine_ < 0) firstReasonLine_ = first;
  return first;
}

void LogCleanupWorkflow::showReasons() {
  if (firstReasonLine_ < 0) return;
  // The whole tail when it fits; else the first reason line at the top.
  window_.showLine(lastLine_);
  window_.showLine(firstReasonLine_);
}

// Both settings can be missing at once, and each gives its reason. Each hint entry is a reason of
// its own; only the first is prefixed with the lead.
void LogCleanupWorkflow::explainMissingSettings() {
  if (serverAddress_.empty()) appendReason(reasons::noAddressReason(addressSource_));
  if (databasePassword_.empty()) {
    appendReason(Text(kNoPassword));
    for (std::size_t i = 0; i < passwordHint_.size(); ++i) {
      appendReason(i == 0 ? Text(kPasswordHintLead) + passwordHint_[i] : passwordHint_[i]);
    }
  }
  showReasons();
}

void LogCleanupWorkflow::explainConnectFailure(const std::vector<ServerMessage>& messages) {
  // Nothing is guessed when neither the server nor the driver said anything.
  const Text reason =
      reasons::connectReason(reasons::classifyConnectFailure(messages), serverAddress_);
  if (!reason.empty()) appendReason(reason);
  showReasons();
}

// Runs after the report, from outcome_.sizesAfter. If a log size was not read, or it is under the
// large-log limit, no reason is added, but the facts are still reset.
void LogCleanupWorkflow::explainLargeLogAtStart() {
  // A new connection: what an earlier one learned may no longer hold.
  facts_.logBackupsKnown = false;
  facts_.lastLogBackup.clear();
  outcome_.facts = facts_;
  const FileSizes& sizes = outcome_.sizesAfter;
  if (!sizes.logRead || !isLargeLog(sizes.logPages)) return;

  Diagnosis diagnosis(database_, outcome_.messages);
  explainHeldLog(diagnosis, nullptr);
  const DatabaseState& state = diagnosis.state();
  if (canHaveLogBackups(state)) {
    const LastLogBackup& backup = diagnosis.lastLogBackup();
    if (backup.read) {
      facts_.logBackupsKnown = true;
      facts_.lastLogBackup = reasons::serverWord(backup.finished);
      // The last-backup sentence needs FULL and a LOG_BACKUP wait. Under BULK_LOGGED the facts are
      // still learned, for a later cleanup's chain-broken reason.
      const bool waitsForBackup = reasons::serverWord(state.logReuseWait) == u"LOG_BACKUP";
      if (waitsForBackup && reasons::serverWord(state.recoveryModel) == u"FULL") {
        appendReason(reasons::lastLogBackupReason(backup.finished));
      }
    }
  }
  explainCannotRead(diagnosis);
  outcome_.facts = facts_;
}

// Both sentences are added whether or not the state was read; recoveryReason then says the model
// is unknown. interruptedCleanupTold makes StepJournal::ended write the record that closes the
// matter.
void LogCleanupWorkflow::explainInterruptedCleanup() {
  if (!lastCleanupInterrupted_) return;
  Diagnosis diagnosis(database_, outcome_.messages);
  appendReason(Text(kCleanupInterrupted));
  const DatabaseState& state = diagnosis.state();
  if (state.read) outcome_.recoveryModel = state.recoveryModel;
  appendReason(reasons::recoveryReason(state));
  outcome_.interruptedCleanupTold = true;
}

// A failed batch first quotes each distinct failure message, then the recovery model it left.
// outcome_.recoveryModel is set even when the state was unread, to the empty text that means not
// read.
void LogCleanupWorkflow::explainCleanup(const BatchAnswer& batch) {
  Diagnosis diagnosis(database_, outcome_.messages);
  if (!batch.completed) {
    for (const ServerMessage& m : reasons::failureMessages(batch.messages)) {
      appendReason(reasons::serverAnswer(m));
    }
    const DatabaseState& state = diagnosis.state();
    outcome_.recoveryModel = state.recoveryModel;
    appendReason(reasons::recoveryReason(state));
  }
  const FileSizes& sizes = outcome_.sizesAfter;
  const bool large = sizes.logRead && isLargeLog(sizes.logPages);
  if (large) explainHeldLog(diagnosis, &batch);
  if (batch.completed) {
    // Log backups are read here only for a large log, and only when the start did not already
    // learn them.
    if (large && !facts_.logBackupsKnown) {
      const LastLogBackup& backup = diagnosis.lastLogBackup();
      if (backup.read) {
        facts_.logBackupsKnown = true;
        facts_.lastLogBackup = reasons::serverWord(backup.finished);
      }
    }
    // The switch to SIMPLE broke the chain of a database that had log backups.
    if (facts_.logBackupsKnown && !facts_.lastLogBackup.empty()) {
      // An empty last-backup time means none was ever taken, so no chain was broken and nothing is
      // said.
      appendReason(reasons::chainBrokenReason(facts_.lastLogBackup));
    }
  }
  explainCannotRead(diagnosis);
  outcome_.facts = facts_;
  showReasons();
}

// A null batch means the start of a session. A batch means a cleanup, whose shrink messages and
// shrink row can show the log's end in use.
void LogCleanupWorkflow::explainHeldLog(Diagnosis& diagnosis, const BatchAnswer* batch) {
  const reasons::LogStep step =
      batch != nullptr ? reasons::LogStep::afterCleanup : reasons::LogStep::atStart;
  // The shrink's own word: 9008, or a file left larger than it could be.
  Text shrinkEvidence;
  bool shrinkEndInUse = false;
  if (batch != nullptr) {
    for (const ServerMessage& m : batch->messages) {
      // Only the first 9008 supplies the evidence.
      if (m.number == kLogEndInUse && !shrinkEndInUse) {
        shrinkEndInUse = true;
        shrinkEvidence = reasons::messageCode(m);
      }
    }
    // A shrink row whose current pages exceed the estimate counts as end-in-use even without a
    // 9008, and then the evidence stays empty.
    shrinkEndInUse =
        shrinkEndInUse || (batch->shrinkRow && batch->currentPages > batch->estimatedPages);
  }

  const DatabaseState& state = diagnosis.state();
  bool endInUseTold = false;
  const Text wait = reasons::serverWord(state.logReuseWait);
  if (state.read) {
    outcome_.recoveryModel = state.recoveryModel;
    outcome_.logReuseWait = state.logReuseWait;
  }
  if (state.read && !wait.empty()) {
    if (step == reasons::LogStep::afterCleanup && reasons::isEndInUseWait(wait)) {
      // The 9008 code is preferred as evidence; otherwise the wait name itself is bracketed.
      appendReason(reasons::endInUseReason(shrinkEvidence.empty() ? wait : shrinkEvidence));
      endInUseTold = true;
    } else {
      appendReason(reasons::heldLogReason(step, wait));
      if (wait == u"ACTIVE_TRANSACTION") {
        const OpenTransaction& transaction = diagnosis.openTransaction();
        if (transaction.read) appendReason(reasons::openTransactionReason(transaction));
      }
    }
  }
  // Covers a shrink that met the end in use while the wait was unread, empty, or named another
  // reason, so end-in-use is told once.
  if (shrinkEndInUse && !endInUseTold) appendReason(reasons::endInUseReason(shrinkEvidence));
}

void LogCleanupWorkflow::explainCannotRead(const Diagnosis& diagnosis) {
  // Only the first failed diagnostic query is reported. An empty reason, when server and driver
  // said nothing, adds no line.
  if (!diagnosis.firstFailure()) return;
  const Text reason = reasons::cannotReadReason(*diagnosis.firstFailure());
  if (!reason.empty()) appendReason(reason);
}
