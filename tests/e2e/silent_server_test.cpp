// A server that goes silent in the middle of a session: the link pauses with
// no reset, no FIN and no answer to the cancel (the stand-in's silent-from, at
// the shrink). The real window runs the cleanup; each row says what the list
// then tells, the recovery model the database is left in, and whether the
// restore to full recovery reached the server. The list may say FULL only
// when the server said so: a restore that could not be confirmed is told as
// such. The rows run with a short command timeout; how long the steps last
// with the real ones is a figure of bench/silent_figures.cpp, not a test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tool_session.h"

namespace e2e {
namespace {

using testsupport::jsonField;
using testsupport::jsonPath;

const std::vector<std::string> kRecovery{"databases", "Maroveldb", "recovery"};
const std::string kRestoreFull = "ALTER DATABASE MarovelDB SET RECOVERY FULL;";
constexpr int kCommandTimeoutSeconds = 2;

struct SilentRow {
  const char* name;
  std::string fault;
  std::vector<Text> lines;  // the whole list after the cleanup, reasons as shown
  const char* recovery;     // the database's afterwards
  int restores;             // restore statements the server saw
};

void PrintTo(const SilentRow& row, std::ostream* os) { *os << row.name; }

// The reasons: the batch's timeout and the link's end, then the restore's.
const Text kTimedOut = u"服务器答复（HYT00）：Timeout expired";
const Text kLinkEnded = u"服务器答复（错误 20017）：Unexpected EOF from the server";

std::vector<SilentRow> rows() {
  const Text unread = u"读不到（HYT00：Timeout expired）";
  return {
      // Nobody is answered again, logins included: the restore's fresh
      // login times out, nothing more is tried, and the list says the
      // recovery model could not be read (the database is in SIMPLE).
      {"NothingAnswersAgain", "fault silent-from \"SHRINKFILE\"\n",
       expected::joined(
           {expected::cleanupFailureBlock(),
            {Text(44, u'-'), u"数据库： ", u"", u"数据库大小: " + unread, Text(44, u'-'), u"日志：",
             u"", u" 日志大小: " + unread},
            {kTimedOut, kLinkEnded, u"服务器答复（08001）：Unable to connect to data source",
             expected::recoveryUnknownReason(), u"读不到原因（HYT00）：Timeout expired"}}),
       "SIMPLE", 0},
      // Only the links open then broke; the server lives on: the restore
      // goes out on a fresh connection, the report follows on it, and the
      // list says FULL because the server said so.
      {"OldLinksBrokeServerAlive", "fault silent-from \"SHRINKFILE\" open-only\n",
       expected::joined(
           {expected::cleanupFailureBlock(),
            expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"1GB"),
            {kTimedOut, kLinkEnded, u"数据库已是完整恢复模式（FULL）",
             u"日志没能缩小：日志文件末尾的部分还在使用中，请过几分钟再点一次“立即清理"
             u"日志”（NOTHING）"}}),
       "FULL", 1},
  };
}

class SilentMidSession : public ::testing::TestWithParam<SilentRow> {};

TEST_P(SilentMidSession, TheListSaysWhatWasConfirmed) {
  const SilentRow& row = GetParam();
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario(row.fault)));
  tool.writeWebConfig(u'T', tool.standin().address());
  tool.setCommandTimeout(kCommandTimeoutSeconds);
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  ASSERT_EQ(tool.lines(), tool.standardInitialised()) << describe(tool.lines());
  tool.clickButtonPlace();

  std::vector<Text> shown;
  for (const Text& line : row.lines) {
    // Reasons are broken to the list's width, sizes that could not be read
    // cut short; the block and the rest of the report stand as they are.
    const bool reason = line.starts_with(u"服务器答复") || line.starts_with(u"警告") ||
                        line.starts_with(u"读不到原因") || line.starts_with(u"数据库已是") ||
                        line.starts_with(u"日志没能");
    if (reason) {
      for (const Text& part : tool.shown({line})) shown.push_back(part);
    } else {
      shown.push_back(line.find(u"读不到（") != Text::npos ? tool.cut(line) : line);
    }
  }
  const std::vector<Text> lines = tool.lines();
  EXPECT_EQ(lines, shown) << describe(lines);
  EXPECT_TRUE(tool.cleanButtonVisible());

  testsupport::Standin& db = tool.standin();
  EXPECT_EQ(jsonPath(db.lastState(), kRecovery), row.recovery);
  const bool toldFull = std::find(row.lines.begin(), row.lines.end(),
                                  u"数据库已是完整恢复模式（FULL）") != row.lines.end();
  EXPECT_EQ(toldFull, std::string(row.recovery) == "FULL");

  const std::vector<std::string> batches = db.eventsOf("batch");
  const auto cleanup = std::find_if(batches.begin(), batches.end(), [](const std::string& b) {
    return jsonField(b, "text").find("SHRINKFILE") != std::string::npos;
  });
  ASSERT_NE(cleanup, batches.end());
  std::vector<std::string> restores;
  std::copy_if(batches.begin(), batches.end(), std::back_inserter(restores),
               [](const std::string& b) { return jsonField(b, "text") == kRestoreFull; });
  ASSERT_EQ(static_cast<int>(restores.size()), row.restores);
  // The restore goes out on a connection made after the batch's went silent.
  for (const std::string& r : restores) {
    EXPECT_GT(std::stoi(jsonField(r, "conn")), std::stoi(jsonField(*cleanup, "conn")));
    EXPECT_GT(std::stoi(jsonField(r, "conn")), 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SilentMidSession, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<SilentRow>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace e2e
