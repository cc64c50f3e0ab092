// The operator guide (docs/使用说明.md) shows the list as the tool fills it: its ```text
// blocks are the very lines the workflow writes (rules, empty lines and leading blanks
// included) for the outcomes an operator meets, and its web.config example is read
// as the address the tool connects to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "guide_blocks.h"
#include "platform/text.h"
#include "tests/workflow/workflow_fakes.h"
#include "workflow/log_cleanup_workflow.h"

namespace {

using workflow_test::FakeDatabase;
using workflow_test::FakeFiles;
using workflow_test::FakeWindow;

// Pages of 8 KB, as sysfiles counts them.
constexpr int64_t kPagesPerMegabyte = 128;
constexpr int64_t kPagesPerGigabyte = 1024 * kPagesPerMegabyte;
constexpr int64_t k5GB = 5 * kPagesPerGigabyte;
constexpr int64_t k6GB = 6 * kPagesPerGigabyte;
constexpr int64_t k300MB = 300 * kPagesPerMegabyte;
constexpr int64_t k11MB = 11 * kPagesPerMegabyte;

const Text kRestore = u"ALTER DATABASE MarovelDB SET RECOVERY FULL;";
const Text kStateQuery =
    u"select recovery_model_desc, log_reuse_wait_desc from sys.databases where name = "
    u"N'Maroveldb'";

struct Fixture {
  FakeWindow window;
  FakeDatabase database;
  FakeFiles files;
  Text serverAddress;
  Text password = u"pw";
  LogCleanupWorkflow workflow{window, database, files, serverAddress, password};
};

// One outcome: how the fakes are set and which step runs; the guide quotes the list
// from line `quotedFrom` to its end.
struct Outcome {
  const char* name;
  std::function<void(Fixture&)> run;
  std::size_t quotedFrom;
};

void sizes(Fixture& f, int64_t data, int64_t log) {
  f.database.rows = {{u"MarovelDB", data}, {u"MarovelDB_log", log}};
}

void initialise(Fixture& f) {
  f.window.checked = true;  // 普通项目: no web.config needed
  f.workflow.initialiseSystem();
}

const std::vector<Outcome>& outcomes() {
  static const std::vector<Outcome> all = {
      {"other node", [](Fixture& f) { f.workflow.initialiseSystem(); }, 0},
      {"initialised",
       [](Fixture& f) {
         sizes(f, k5GB, k300MB);
         initialise(f);
       },
       0},
      {"initialised, log of 1GB or more",
       [](Fixture& f) {
         sizes(f, k5GB, k6GB);
         initialise(f);
       },
       9},
      {"connection failed",
       [](Fixture& f) {
         f.database.connectResult = 0;
         initialise(f);
       },
       0},
      {"cleaned up",
       [](Fixture& f) {
         sizes(f, k5GB, k11MB);
         f.workflow.cleanLog();
       },
       0},
      // The restore worked: the recovery model read back is FULL.
      {"cleanup failed",
       [](Fixture& f) {
         sizes(f, k5GB, k11MB);
         f.database.executes = [](const Text& s) { return s == kRestore; };
         f.database.answers[kStateQuery] = {
             true, {{{u"recovery_model_desc", u"FULL"}, {u"log_reuse_wait_desc", u"NOTHING"}}}, {}};
         f.workflow.cleanLog();
       },
       0},
      {"cleaned up, sizes not read",
       [](Fixture& f) {
         f.database.queryWorks = false;
         f.workflow.cleanLog();
       },
       1},
  };
  return all;
}

// The list an outcome leaves, its lines compared as the guide's are.
std::vector<std::string> listOf(const Outcome& outcome) {
  Fixture f;
  outcome.run(f);
  std::vector<std::string> lines;
  lines.reserve(f.window.lines.size());
  for (const Text& line : f.window.lines) {
    lines.push_back(guidetest::withoutTrailingBlanks(text::toUtf8(line)));
  }
  return lines;
}

std::vector<std::vector<std::string>> quotedLists() {
  std::vector<std::vector<std::string>> quoted;
  for (const std::string& block :
       guidetest::fencedBlocks(guidetest::readFile(guidetest::guidePath()), "text")) {
    quoted.push_back(guidetest::blockLines(block));
  }
  return quoted;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "  |" + l + "\n";
  return all;
}

TEST(OperatorGuide, QuotesTheListOfEveryOutcomeAsTheToolWritesIt) {
  const std::vector<std::vector<std::string>> quoted = quotedLists();
  ASSERT_FALSE(quoted.empty()) << "no ```text block in " << guidetest::guidePath();
  for (const Outcome& outcome : outcomes()) {
    const std::vector<std::string> list = listOf(outcome);
    ASSERT_LT(outcome.quotedFrom, list.size()) << outcome.name;
    const std::vector<std::string> expected(list.begin() + static_cast<long>(outcome.quotedFrom),
                                            list.end());
    EXPECT_NE(std::find(quoted.begin(), quoted.end(), expected), quoted.end())
        << outcome.name << ": the guide has no ```text block with these lines:\n"
        << joined(expected);
  }
}

TEST(OperatorGuide, EveryQuotedListIsLinesTheToolWrites) {
  std::vector<std::vector<std::string>> lists;
  for (const Outcome& outcome : outcomes()) lists.push_back(listOf(outcome));
  for (const std::vector<std::string>& block : quotedLists()) {
    const bool written = std::any_of(lists.begin(), lists.end(), [&block](const auto& list) {
      return std::search(list.begin(), list.end(), block.begin(), block.end()) != list.end();
    });
    EXPECT_TRUE(written) << "no outcome writes these lines in a row:\n" << joined(block);
  }
}

TEST(OperatorGuide, TheWebConfigExampleGivesTheServerAddress) {
  const std::string example = guidetest::blockWith(
      guidetest::fencedBlocks(guidetest::readFile(guidetest::guidePath()), "xml"), "DbServerIp");
  ASSERT_FALSE(example.empty()) << "one ```xml block with DbServerIp in " << guidetest::guidePath();
  Fixture f;
  f.files.files[u"T:\\halvo.quenby.go\\web.config"] = example;
  f.workflow.initialiseSystem();
  ASSERT_EQ(f.database.connectArgs.size(), 4u);
  EXPECT_EQ(text::toUtf8(f.database.connectArgs[0]), "192.168.10.20");
}

}  // namespace
