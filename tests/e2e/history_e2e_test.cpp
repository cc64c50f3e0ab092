// The history support reads after a call: a refused login, a failed shrink
// and a log held by an open transaction each leave records with the server's
// numbers and the raw reuse-wait value, and never the password.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tool_session.h"
#include "workflow/history.h"

namespace e2e {
namespace {

struct HistoryCase {
  const char* name;
  std::string scenario;
  bool wrongPassword;
  bool cleanup;  // press 立即清理日志 after a successful 系统初始化
  // The last record.
  const char16_t* outcome;
  int32_t messageNumber;  // a number among its messages
  const char16_t* logReuseWait;
};

// gtest calls this to name a failing row, so failures show the row's name rather than a dump of
// the struct's bytes.
void PrintTo(const HistoryCase& row, std::ostream* out) { *out << row.name; }

// Parses every history line. A line that does not read fails the test but still adds a default
// entry, so the size check below still counts every line.
std::vector<HistoryEntry> entriesOf(const std::vector<std::string>& lines) {
  std::vector<HistoryEntry> out;
  for (const std::string& line : lines) {
    HistoryEntry entry;
    EXPECT_TRUE(history::readLine(line, entry)) << line;
    out.push_back(entry);
  }
  return out;
}

// A record can carry several server messages; the test only needs the wanted number to appear
// among them.
bool hasMessage(const HistoryRecord& record, int32_t number) {
  for (const ServerMessage& message : record.messages) {
    if (message.number == number) return true;
  }
  return false;
}

class HistoryEndToEnd : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryEndToEnd, TheRecordCarriesTheServersNumbersAndNoPassword) {
  const HistoryCase& c = GetParam();
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario(c.scenario)));
  tool.writeWebConfig(u'T', tool.standin().address());
  const std::string password = tool.standin().password();
  if (c.wrongPassword) tool.settings().databasePassword = u"not-the-password";
  ASSERT_TRUE(tool.openWindow());
  // The first press runs 系统初始化. For cleanup rows the same place then holds the cleanup button, so
  // the second press at this place starts 立即清理日志.
  tool.clickButtonPlace();
  if (c.cleanup) {
    ASSERT_TRUE(tool.cleanButtonVisible()) << describe(tool.lines());
    tool.clickButtonPlace();
  }

  const std::vector<std::string> lines = tool.historyLines();
  const std::vector<HistoryEntry> entries = entriesOf(lines);
  // 系统初始化, then for a cleanup its start and its end.
  ASSERT_EQ(entries.size(), c.cleanup ? 3u : 1u);
  EXPECT_EQ(entries[0].record.action, u"系统初始化");
  if (c.cleanup) {
    EXPECT_EQ(entries[1].record.action, u"立即清理日志");
    EXPECT_EQ(entries[1].record.outcome, u"cleanup-started");
    EXPECT_EQ(entries[2].record.action, u"立即清理日志");
    // The start record is exact here because it is taken from the standard scenario. The end size
    // is only required to be present.
    EXPECT_EQ(entries[2].record.sizesBefore, u"data=10MB log=1GB");
    EXPECT_FALSE(entries[2].record.sizesAfter.empty());
  }
  const HistoryRecord& last = entries.back().record;
  // On failure, the raw history line is printed so the whole record can be seen.
  EXPECT_EQ(last.outcome, c.outcome) << lines.back();
  EXPECT_EQ(text::toUtf8(last.server), tool.standin().address());
  EXPECT_TRUE(hasMessage(last, c.messageNumber)) << lines.back();
  EXPECT_EQ(last.logReuseWait, c.logReuseWait) << lines.back();
  EXPECT_GE(last.elapsedMs, 0);
  for (const std::string& line : lines) {
    // Every line is searched for both the real password and the wrong one, including the cleanup
    // start record.
    EXPECT_EQ(line.find(password), std::string::npos) << "the password in: " << line;
    EXPECT_EQ(line.find("not-the-password"), std::string::npos) << line;
  }
  // Every cleanup that was started has also written its end record by now, so none is reported as
  // cut short.
  EXPECT_FALSE(lastCleanupInterrupted(text::fromUtf8(tool.historyFolder())));
}

INSTANTIATE_TEST_SUITE_P(
    Presses, HistoryEndToEnd,
    ::testing::Values(
        HistoryCase{"WrongPassword", "", true, false, u"connect-failed", 18456, u""},
        HistoryCase{"FailedShrink",
                    "fault statement-error \"DBCC SHRINKFILE\" 9002 17 "
                    "message \"The transaction log is full.\"\n",
                    false, true, u"cleanup-failed", 9002, u"NOTHING"},
        HistoryCase{"LogHeldByAnOpenTransaction",
                    "reuse-wait ACTIVE_TRANSACTION\n"
                    "open-transaction session 57 login sa host \"WEB01\" program \"w3wp.exe\" "
                    "age 3600\n",
                    false, true, u"cleaned", 5701, u"ACTIVE_TRANSACTION"}),
    [](const ::testing::TestParamInfo<HistoryCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace e2e
