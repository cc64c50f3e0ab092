#pragma once
// Fakes of the three things the workflow talks to: the window, the database
// and the configuration files.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "workflow/database_operations.h"
#include "workflow/file_access.h"
#include "workflow/text_file.h"
#include "workflow/window_operations.h"

namespace workflow_test {

class FakeWindow final : public WindowOperations {
 public:
  int32_t appendLine(const Text& line) override {
    lines.push_back(line);
    return static_cast<int32_t>(lines.size()) - 1;
  }
  void clearList() override { lines.clear(); }
  void hideInitButton() override { initVisible = false; }
  void showCleanButton() override { cleanVisible = true; }
  bool plainProjectChecked() override { return checked; }

  std::vector<Text> lines;
  bool initVisible = true;
  bool cleanVisible = false;
  bool checked = false;
};

struct FileRow {
  Text name;
  int64_t size = 0;
};

// A record set over fixed rows that, like the real one, refuses to run a
// statement while a result is still open; every call is logged by name.
class FakeDatabase final : public DatabaseOperations {
 public:
  int32_t connect(const Text& server, const Text& database, const Text& user,
                  const Text& password) override {
    calls.push_back("connect");
    connectArgs = {server, database, user, password};
    return connectResult;
  }
  int32_t query(const Text& statement) override {
    calls.push_back("query");
    statements.push_back(statement);
    if (open || !queryWorks) return 0;
    open = true;
    row_ = -1;
    return 1;
  }
  int32_t execute(const Text& statement) override {
    calls.push_back("execute");
    statements.push_back(statement);
    if (open || !executes(statement)) return 0;
    open = true;
    return 1;
  }
  int32_t close() override {
    calls.push_back("close");
    const bool wasOpen = open;
    open = false;
    return wasOpen ? 1 : 0;
  }
  int32_t moveFirst() override {
    calls.push_back("moveFirst");
    row_ = 0;
    return currentRow() != nullptr ? 1 : 0;
  }
  int32_t moveNext() override {
    calls.push_back("moveNext");
    ++row_;
    return currentRow() != nullptr ? 1 : 0;
  }
  Text fieldText(const Text& name) override {
    const FileRow* r = currentRow();
    return r != nullptr && name == u"name" ? r->name : Text();
  }
  int64_t fieldInteger(const Text& name) override {
    const FileRow* r = currentRow();
    return r != nullptr && name == u"size" ? r->size : 0;
  }

  std::vector<ServerMessage> lastMessages() override { return messages; }
  bool lastShrinkRow(int64_t& currentPages, int64_t& estimatedPages) override {
    if (!shrinkRow) return false;
    currentPages = shrinkCurrent;
    estimatedPages = shrinkEstimated;
    return true;
  }

  int32_t connectResult = 1;
  bool queryWorks = true;
  std::function<bool(const Text& statement)> executes = [](const Text&) { return true; };
  std::vector<FileRow> rows{{u"MarovelDB", 1280}, {u"MarovelDB_log", 130}};
  std::vector<ServerMessage> messages;
  bool shrinkRow = false;
  int64_t shrinkCurrent = 0;
  int64_t shrinkEstimated = 0;

  std::vector<std::string> calls;
  std::vector<Text> statements;
  std::vector<Text> connectArgs;
  bool open = false;

 private:
  const FileRow* currentRow() const {
    if (!open || row_ < 0 || row_ >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(row_)];
  }
  int row_ = -1;
};

// Files by their Windows path, as raw bytes; records which ones were read.
class FakeFiles final : public FileAccess {
 public:
  bool fileExists(const Text& path) const override { return files.contains(path); }
  Text readTextFile(const Text& path) const override {
    reads.push_back(path);
    const auto f = files.find(path);
    return f == files.end() ? Text() : decodeTextFile(f->second);
  }

  std::map<Text, std::string> files;
  mutable std::vector<Text> reads;
};

}  // namespace workflow_test
