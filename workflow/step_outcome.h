#pragma once
// What one press of a button did, whole (the list shows reasons cut to its
// width; these keep them as they came), and what a step hands on to the next
// press of the same window.
#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "workflow/database_operations.h"

// The two sizes of one report, in 8 KB pages; a size that was not read is
// never a size.
struct FileSizes {
  bool dataRead = false;
  bool logRead = false;
  int64_t dataPages = 0;
  int64_t logPages = 0;
};

// What earlier presses of the same window learned about the database. The
// window keeps it between presses; a step starts from it and hands it on.
struct DatabaseFacts {
  FileSizes lastSizes;           // the last report's
  bool logBackupsKnown = false;  // msdb's log backups were read
  Text lastLogBackup;            // the last one's end, "yyyy-mm-dd hh:mi:ss"; empty: never
};

// What the shell gives a step besides the window, the database and the files.
struct StepContext {
  // Where the operator sets the database password, as the platform stores
  // it: shown after "no password configured", one reason each, the first
  // after "设置方法：". Empty: no hint is shown.
  std::vector<Text> passwordHint;
  DatabaseFacts facts;
  // The history says the last cleanup started and never ended.
  bool lastCleanupInterrupted = false;
};

enum class StepKind { none, initialise, cleanup };

enum class StepResult {
  none,
  otherNode,      // neither web.config and "普通项目" clear: nothing tried
  notConnected,   // settings missing or the connection failed
  connected,      // connected and reported
  cleanupDone,    // the batch completed
  cleanupFailed,  // the batch failed
};

struct StepOutcome {
  StepKind step = StepKind::none;
  StepResult result = StepResult::none;
  Text serverAddress;
  FileSizes sizesBefore;  // the report before this step (a cleanup's), else nothing read
  FileSizes sizesAfter;
  std::vector<ServerMessage> messages;  // of every call of the step, in order
  Text recoveryModel;         // recovery_model_desc as read during the step; empty: not read
  Text logReuseWait;          // log_reuse_wait_desc as read; empty: not read
  std::vector<Text> reasons;  // the reasons added to the list, each whole
  bool interruptedCleanupTold = false;  // the list said the last cleanup never ended
  DatabaseFacts facts;                  // for the next step
};
