// connectAndReport and the two size reports.
#include "workflow/log_cleanup_workflow.h"
#include "workflow/size_text.h"
#include "workflow/workflow_texts.h"

using namespace workflow_texts;

namespace {
Text rule(std::size_t length) { return Text(length, u'-'); }
}  // namespace

void LogCleanupWorkflow::connectAndReport() {
  const int32_t connected =
      database_.connect(serverAddress_, Text(kDatabaseName), Text(kLoginName), databasePassword_);
  if (connected == 1) {
    window_.hideInitButton();
    window_.clearList();
    window_.appendLine(Text(kConnectedLine1));
    window_.appendLine(Text(kConnectedLine2));
    reportSizes();
    return;
  }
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
  // the second as the log file. Answers are not looked at; a failed query
  // reads as empty names and size 0.
  database_.query(Text(kReportQuery));
  database_.moveFirst();
  window_.appendLine(Text(initial ? kDataFoundLabel : kDataAfterLabel) +
                     database_.fieldText(nameColumn));
  window_.appendLine({});
  window_.appendLine(Text(kDataSizeLabel) + sizeText(database_.fieldInteger(sizeColumn)));
  window_.appendLine(rule(kReportRuleLength));
  database_.moveNext();
  window_.appendLine(Text(initial ? kLogFoundLabel : kLogAfterLabel) +
                     database_.fieldText(nameColumn));
  window_.appendLine({});
  const int64_t logPages = database_.fieldInteger(sizeColumn);
  const bool plainLabel = initial && isGigabyteSize(logPages);
  window_.appendLine(Text(plainLabel ? kLogSizeGigabyteLabel : kLogSizeLabel) + sizeText(logPages));
  // Both reports close the record set: with the query left open, the next
  // cleanup's execute would be refused.
  database_.close();
  window_.hideInitButton();
  window_.showCleanButton();
}
