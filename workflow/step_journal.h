#pragma once
// A press's record in the history (history.h). A cleanup first leaves a
// cleanup-started record, before anything is sent: a process ended in the
// middle of the batch (killed, logged out) then leaves that as its last
// cleanup record, and the next 系统初始化 tells the operator; once it has, a
// cleanup-interrupted record closes the matter. Writing never changes what
// the operator sees.
#include <chrono>
#include <cstdint>

#include "workflow/history.h"
#include "workflow/step_outcome.h"

// The record of one press: the sizes as "data=10MB log=1GB", a size that was
// not read as "unread".
HistoryRecord historyRecordOf(const StepOutcome& outcome, int64_t elapsedMs);

class StepJournal {
 public:
  // Made when the step starts; `serverAddress` is the address the press starts with.
  StepJournal(const HistoryWriter& history, StepKind step, const Text& serverAddress);
  // For 系统初始化: the last cleanup started and never ended.
  bool lastCleanupInterrupted() const { return lastCleanupInterrupted_; }
  // The step's record, with the time since the journal was made.
  void ended(const StepOutcome& outcome) const;

 private:
  const HistoryWriter& history_;
  bool lastCleanupInterrupted_ = false;
  std::chrono::steady_clock::time_point start_;
};
