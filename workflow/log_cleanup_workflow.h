#pragma once
// The two operator steps, "系统初始化" and "立即清理日志", on the main window's
// state. The window builds one of these per click over its own members and
// calls initialiseSystem or cleanLog; every outcome is reported as lines
// through WindowOperations, and kept whole in outcome().
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "workflow/database_operations.h"
#include "workflow/file_access.h"
#include "workflow/step_outcome.h"
#include "workflow/window_operations.h"

class Diagnosis;

class LogCleanupWorkflow {
 public:
  // `serverAddress` is the window's member that node detection fills in;
  // `databasePassword` is the login password setting; `context` what the
  // shell and earlier presses know (step_outcome.h).
  LogCleanupWorkflow(WindowOperations& window, DatabaseOperations& database,
                     const FileAccess& files, Text& serverAddress, const Text& databasePassword,
                     StepContext context = {})
      : window_(window),
        database_(database),
        files_(files),
        serverAddress_(serverAddress),
        databasePassword_(databasePassword),
        passwordHint_(std::move(context.passwordHint)),
        facts_(std::move(context.facts)),
        lastCleanupInterrupted_(context.lastCleanupInterrupted) {}

  // Node detection (node_detection.cpp): finds the server address, then
  // connectAndReport, or tells the operator to use the other node.
  void initialiseSystem();
  // Connection and size reports (size_report.cpp). A missing address or
  // password is told without trying to connect.
  void connectAndReport();
  void reportSizes();
  // Ends with close of the record set, so that a second cleanup can run.
  void reportSizesAfterCleanup();
  // The cleanup batch and its after-report (log_cleanup.cpp).
  void cleanLog();

  // The last step, whole: messages, raw server values, sizes, reasons; and
  // in `facts` what the window hands to its next press.
  const StepOutcome& outcome() const { return outcome_; }

 private:
  std::vector<ServerMessage> restoreFullRecovery();
  void readAddressFrom(const Text& configPath);
  enum class ReportKind { initial, afterCleanup };
  void report(ReportKind kind);

  // Saying why (saying_why.cpp): each adds its lines after the step's own.
  void startStep(StepKind step);
  std::vector<ServerMessage> noteMessages();
  void appendConnectFailureBlock();
  void explainMissingSettings();
  void explainConnectFailure(const std::vector<ServerMessage>& messages);
  void explainLargeLogAtStart();
  void explainInterruptedCleanup();
  struct BatchAnswer {
    bool completed = false;
    std::vector<ServerMessage> messages;
    bool shrinkRow = false;
    int64_t currentPages = 0;
    int64_t estimatedPages = 0;
  };
  void explainCleanup(const BatchAnswer& batch);
  void explainHeldLog(Diagnosis& diagnosis, const BatchAnswer* batch);
  void explainCannotRead(const Diagnosis& diagnosis);
  // Adds a reason, cut to the list's width; answers its first line's index.
  int32_t appendReason(const Text& reason);
  // Shows the last line, then the step's first reason line (if any).
  void showReasons();

  WindowOperations& window_;
  DatabaseOperations& database_;
  const FileAccess& files_;
  Text& serverAddress_;
  const Text& databasePassword_;
  std::vector<Text> passwordHint_;
  DatabaseFacts facts_;
  const bool lastCleanupInterrupted_;
  Text addressSource_;  // the web.config the address was read from; empty: none
  StepOutcome outcome_;
  int32_t firstReasonLine_ = -1;
  int32_t lastLine_ = -1;
};
