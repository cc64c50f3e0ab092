#pragma once
// The two operator steps, "系统初始化" and "立即清理日志", on the main window's
// state. The window builds one of these per click over its own members and
// calls initialiseSystem or cleanLog; every outcome is reported as lines
// through WindowOperations.
#include "platform/text.h"
#include "workflow/database_operations.h"
#include "workflow/file_access.h"
#include "workflow/window_operations.h"

class LogCleanupWorkflow {
 public:
  // `serverAddress` is the window's member that node detection fills in;
  // `databasePassword` is the login password setting.
  LogCleanupWorkflow(WindowOperations& window, DatabaseOperations& database,
                     const FileAccess& files, Text& serverAddress, const Text& databasePassword)
      : window_(window),
        database_(database),
        files_(files),
        serverAddress_(serverAddress),
        databasePassword_(databasePassword) {}

  // Node detection (node_detection.cpp): finds the server address, then
  // connectAndReport, or tells the operator to use the other node.
  void initialiseSystem();
  // Connection and size reports (size_report.cpp).
  void connectAndReport();
  void reportSizes();
  // Ends with close of the record set, so that a second cleanup can run.
  void reportSizesAfterCleanup();
  // The cleanup batch and its after-report (log_cleanup.cpp).
  void cleanLog();

 private:
  void restoreFullRecovery();
  void readAddressFrom(const Text& configPath);
  enum class ReportKind { initial, afterCleanup };
  void report(ReportKind kind);

  WindowOperations& window_;
  DatabaseOperations& database_;
  const FileAccess& files_;
  Text& serverAddress_;
  const Text& databasePassword_;
};
