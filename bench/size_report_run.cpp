#include "size_report_run.h"

#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "shell/database/odbc_database.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/workflow_texts.h"

namespace bench {
namespace {

class LinesWindow final : public WindowOperations {
 public:
  std::vector<Text> lines;

  int32_t appendLine(const Text& line) override {
    lines.push_back(line);
    return static_cast<int32_t>(lines.size()) - 1;
  }
  void clearList() override { lines.clear(); }
  void hideInitButton() override {}
  void showCleanButton() override {}
  bool plainProjectChecked() override { return false; }
  bool fitsOneLine(const Text&) override { return true; }  // no list: lines stay whole
  void showLine(int32_t) override {}
};

// A label followed by something: the field read found a name.
bool namedAfter(const std::vector<Text>& lines, size_t index, std::u16string_view label) {
  return index < lines.size() && lines[index].size() > label.size() &&
         lines[index].starts_with(label);
}

}  // namespace

struct SizeReportRun::Parts {
  explicit Parts(rg_ShuJuKu_ODBCShuJuKu& db)
      : database(db, recordSet), workflow(window, database, files, server, password) {}

  rg_ShuJuKu_ODBCJiLuJi recordSet;  // the window's one record set
  OdbcDatabase database;
  LinesWindow window;
  SystemFileAccess files;  // not read by the report
  Text server, password;   // the same
  LogCleanupWorkflow workflow;
};

SizeReportRun::SizeReportRun(rg_ShuJuKu_ODBCShuJuKu& db) : parts_(std::make_unique<Parts>(db)) {}

SizeReportRun::~SizeReportRun() = default;

bool SizeReportRun::run() {
  parts_->window.lines.clear();
  parts_->workflow.reportSizes();
  const auto& lines = parts_->window.lines;
  // Rule, data name, blank, data size, rule, log name, blank, log size.
  return namedAfter(lines, 1, workflow_texts::kDataFoundLabel) &&
         namedAfter(lines, 5, workflow_texts::kLogFoundLabel);
}

}  // namespace bench
