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

// A list of `visibleRows` rows whose font gives every character the same
// width: a line fits when it has at most `charactersPerLine` of them.
class FakeWindow final : public WindowOperations {
 public:
  int32_t appendLine(const Text& line) override {
    lines.push_back(line);
    return static_cast<int32_t>(lines.size()) - 1;
  }
  void clearList() override {
    lines.clear();
    topLine = 0;
  }
  void hideInitButton() override { initVisible = false; }
  void showCleanButton() override { cleanVisible = true; }
  bool plainProjectChecked() override { return checked; }
  bool fitsOneLine(const Text& line) override {
    ++measurements;
    return line.size() <= charactersPerLine;
  }
  void showLine(int32_t index) override {
    if (index < 0 || index >= static_cast<int32_t>(lines.size())) return;
    if (index < topLine) topLine = index;
    if (index >= topLine + visibleRows) topLine = index - visibleRows + 1;
  }
  bool isInView(int32_t index) const { return index >= topLine && index < topLine + visibleRows; }

  std::vector<Text> lines;
  bool initVisible = true;
  bool cleanVisible = false;
  bool checked = false;
  std::size_t charactersPerLine = 1000;
  int32_t visibleRows = 10;
  int32_t topLine = 0;
  int measurements = 0;
};

struct FileRow {
  Text name;
  int64_t size = 0;
};

// One row of an answer: column name -> value as text (integers in decimal;
// a column that is not there reads as NULL: empty text, 0).
using Row = std::map<Text, Text>;

// How the server answers one statement other than the size report.
struct Answer {
  bool works = true;
  std::vector<Row> rows;
  std::vector<ServerMessage> messages;
};

// A record set over fixed rows that, like the real one, refuses to run a
// statement while a result is still open; every call is logged by name. The
// size report reads `rows`; a statement in `answers` gets its answer (other
// queries fail, other batches follow `executes`). lastMessages gives the
// messages of the last connect, query or execute.
class FakeDatabase final : public DatabaseOperations {
 public:
  int32_t connect(const Text& server, const Text& database, const Text& user,
                  const Text& password) override {
    calls.push_back("connect");
    connectArgs = {server, database, user, password};
    last_ = connectMessages;
    return connectResult;
  }
  int32_t query(const Text& statement) override {
    calls.push_back("query");
    statements.push_back(statement);
    const auto answer = answers.find(statement);
    last_ = answer != answers.end() ? answer->second.messages : reportMessages;
    const bool works =
        answer != answers.end() ? answer->second.works : queryWorks && statement == kReportQuery;
    if (open || !works) return 0;
    open = true;
    answer_ = answer != answers.end() ? &answer->second : nullptr;
    row_ = -1;
    return 1;
  }
  int32_t execute(const Text& statement) override {
    calls.push_back("execute");
    statements.push_back(statement);
    const auto answer = answers.find(statement);
    last_ = answer != answers.end() ? answer->second.messages : std::vector<ServerMessage>{};
    const bool works = answer != answers.end() ? answer->second.works : executes(statement);
    if (open || !works) return 0;
    open = true;
    answer_ = nullptr;
    row_ = -1;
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
    return onRow() ? 1 : 0;
  }
  int32_t moveNext() override {
    calls.push_back("moveNext");
    ++row_;
    return onRow() ? 1 : 0;
  }
  Text fieldText(const Text& name) override {
    if (!onRow()) return {};
    if (answer_ != nullptr) {
      const Row& r = answer_->rows[static_cast<std::size_t>(row_)];
      const auto value = r.find(name);
      return value == r.end() ? Text() : value->second;
    }
    return name == u"name" ? rows[static_cast<std::size_t>(row_)].name : Text();
  }
  int64_t fieldInteger(const Text& name) override {
    if (!onRow()) return 0;
    if (answer_ != nullptr) {
      const Text value = fieldText(name);
      return value.empty() ? 0 : std::stoll(text::toUtf8(value));
    }
    return name == u"size" ? rows[static_cast<std::size_t>(row_)].size : 0;
  }

  std::vector<ServerMessage> lastMessages() override { return last_; }
  bool lastShrinkRow(int64_t& currentPages, int64_t& estimatedPages) override {
    if (!shrinkRow) return false;
    currentPages = shrinkCurrent;
    estimatedPages = shrinkEstimated;
    return true;
  }

  static constexpr const char16_t* kReportQuery = u"select * from [Maroveldb].[dbo].[sysfiles]";

  int32_t connectResult = 1;
  std::vector<ServerMessage> connectMessages;
  bool queryWorks = true;
  std::vector<ServerMessage> reportMessages;
  std::function<bool(const Text& statement)> executes = [](const Text&) { return true; };
  std::vector<FileRow> rows{{u"MarovelDB", 1280}, {u"MarovelDB_log", 130}};
  std::map<Text, Answer> answers;
  bool shrinkRow = false;
  int64_t shrinkCurrent = 0;
  int64_t shrinkEstimated = 0;

  std::vector<std::string> calls;
  std::vector<Text> statements;
  std::vector<Text> connectArgs;
  bool open = false;

 private:
  bool onRow() const {
    if (!open || row_ < 0) return false;
    const std::size_t count = answer_ != nullptr ? answer_->rows.size() : rows.size();
    return static_cast<std::size_t>(row_) < count;
  }
  std::vector<ServerMessage> last_;
  const Answer* answer_ = nullptr;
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
