// cleanLog: the fixed batch (simple recovery, shrink the log, full recovery),
// its outcome, full recovery again after a failure, and the sizes afterwards.
#include "workflow/log_cleanup_workflow.h"
#include "workflow/workflow_texts.h"

using namespace workflow_texts;

void LogCleanupWorkflow::cleanLog() {
  startStep(StepKind::cleanup);
  outcome_.serverAddress = serverAddress_;
  BatchAnswer batch;
  const int32_t executed = database_.execute(Text(kCleanupBatch));
  // Read at once: the next call starts new lists.
  batch.completed = executed == 1;
  batch.messages = noteMessages();
  batch.shrinkRow = database_.lastShrinkRow(batch.currentPages, batch.estimatedPages);
  outcome_.result = batch.completed ? StepResult::cleanupDone : StepResult::cleanupFailed;
  window_.clearList();
  if (executed == 1) {
    window_.appendLine(Text(kCleanupDone));
    // Right after execute this first close only ends the statement. The
    // record set has already let go of the batch's Recordset, so the second
    // one below finds none to close and answers 0; the after-report's query
    // gets a fresh Recordset.
    database_.close();
  } else {
    const Text rule(kCleanupRuleLength, u'-');
    window_.appendLine(rule);
    window_.appendLine(Text(kCleanupFailed));
    window_.appendLine(rule);
    window_.appendLine(Text(kCleanupReasons));
    window_.appendLine(Text(kCleanupReason1));
    window_.appendLine(Text(kCleanupReason2));
    window_.appendLine(Text(kCleanupReason3));
    window_.appendLine(Text(kCleanupReason4));
  }
  database_.close();
  if (executed != 1) {
    const std::vector<ServerMessage> restore = restoreFullRecovery();
    batch.messages.insert(batch.messages.end(), restore.begin(), restore.end());
  }
  reportSizesAfterCleanup();
  explainCleanup(batch);
}

// A failed batch may have stopped after its switch to SIMPLE (connection lost
// in the shrink, command timeout, an error that ends the batch), which would
// break the log-backup chain for good. One attempt, on the next connection
// the pool hands out: never the batch's when it timed out or lost its link,
// and a fresh one with short timeouts when the link went silent
// (connection.h); what came of it is read back afterwards (saying_why.cpp).
std::vector<ServerMessage> LogCleanupWorkflow::restoreFullRecovery() {
  database_.execute(Text(kRestoreFullRecovery));
  std::vector<ServerMessage> messages = noteMessages();
  database_.close();
  return messages;
}
