// connectAndReport and the two size reports.
#include "workflow/line_fit.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/reasons.h"
#include "workflow/size_text.h"
#include "workflow/workflow_texts.h"

using namespace workflow_texts;

namespace {
Text rule(std::size_t length) { return Text(length, u'-'); }
}  // namespace

void LogCleanupWorkflow::connectAndReport() {
  startStep(StepKind::initialise);
  outcome_.serverAddress = serverAddress_;
  outcome_.result = StepResult::notConnected;
  // Without an address or a password no login can work: none is tried.
  if (serverAddress_.empty() || databasePassword_.empty()) {
    appendConnectFailureBlock();
    explainMissingSettings();
    return;
  }
  const int32_t connected =
      database_.connect(serverAddress_, Text(kDatabaseName), Text(kLoginName), databasePassword_);
  const std::vector<ServerMessage> messages = noteMessages();
  if (connected == 1) {
    outcome_.result = StepResult::connected;
    window_.hideInitButton();
    window_.clearList();
    window_.appendLine(Text(kConnectedLine1));
    window_.appendLine(Text(kConnectedLine2));
    reportSizes();
    explainLargeLogAtStart();
    explainInterruptedCleanup();
    return;
  }
  appendConnectFailureBlock();
  explainConnectFailure(messages);
}

void LogCleanupWorkflow::appendConnectFailureBlock() {
  // Appended below whatever stands in the list; "系统初始化" stays usable.
  window_.appendLine(rule(kConnectRuleLength));
  window_.appendLine({});
  window_.appendLine({});
  window_.appendLine(Text(kConnectFailed));
  window_.appendLine({});
  window_.appendLine({});
  window_.appendLine(rule(kConnectRuleLength));
}

void LogCleanupWorkflow::reportSizes() { report(ReportKind::initial); }

void LogCleanupWorkflow::reportSizesAfterCleanup() { report(ReportKind::afterCleanup); }

void LogCleanupWorkflow::report(ReportKind kind) {
  const bool initial = kind == ReportKind::initial;
  const Text nameColumn = u"name";
  const Text sizeColumn = u"size";

  window_.appendLine(rule(kReportRuleLength));
  // The query asks for no order: the first row is taken as the data file and
  // the second as the log file. A failed query reads as empty names; a size
  // that did not come says so and why, never "0MB".
  const bool queried = database_.query(Text(kReportQuery)) == 1;
  const std::vector<ServerMessage> messages = noteMessages();
  const auto unreadable = [&](const Text& label) {
    return cutToFit(window_, label + reasons::unreadableSize(!queried, messages));
  };
  FileSizes& sizes = outcome_.sizesAfter;
  sizes = {};
  // A row that came has a name: ADO's MoveNext past the last row still answers 1.
  const bool onData = database_.moveFirst() == 1;
  const Text dataName = database_.fieldText(nameColumn);
  sizes.dataRead = queried && onData && !dataName.empty();
  window_.appendLine(Text(initial ? kDataFoundLabel : kDataAfterLabel) + dataName);
  window_.appendLine({});
  const Text dataLabel(kDataSizeLabel);
  if (sizes.dataRead) {
    sizes.dataPages = database_.fieldInteger(sizeColumn);
    window_.appendLine(dataLabel + sizeText(sizes.dataPages));
  } else {
    window_.appendLine(unreadable(dataLabel));
  }
  window_.appendLine(rule(kReportRuleLength));
  const bool onLog = database_.moveNext() == 1;
  const Text logName = database_.fieldText(nameColumn);
  sizes.logRead = queried && onLog && !logName.empty();
  window_.appendLine(Text(initial ? kLogFoundLabel : kLogAfterLabel) + logName);
  window_.appendLine({});
  if (sizes.logRead) {
    sizes.logPages = database_.fieldInteger(sizeColumn);
    const bool plainLabel = initial && isGigabyteSize(sizes.logPages);
    window_.appendLine(Text(plainLabel ? kLogSizeGigabyteLabel : kLogSizeLabel) +
                       sizeText(sizes.logPages));
  } else {
    window_.appendLine(unreadable(Text(kLogSizeLabel)));
  }
  facts_.lastSizes = sizes;
  outcome_.facts = facts_;
  // Both reports close the record set: with the query left open, the next
  // cleanup's execute would be refused.
  database_.close();
  window_.hideInitButton();
  window_.showCleanButton();
}
