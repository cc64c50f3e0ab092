// The tool end to end: the real window offscreen, the real ODBC driver and
// the SQL Server stand-in, from the web.config on T: or U: to the cleanup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/settings/settings_posix.h"
#include "tests/support/readme_example.h"
#include "tool_session.h"

namespace e2e {
namespace {

using testsupport::jsonInt;
using testsupport::jsonPath;

const std::vector<std::string> kLogSize{"databases", "Maroveldb", "files", "MarovelDB_log", "size"};
const std::vector<std::string> kRecovery{"databases", "Maroveldb", "recovery"};

TEST(ToolEndToEnd, InitialisationFromTheTDriveListsTheTenLinesAndSwapsTheButtons) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'T', tool.standin().address());
  tool.writeWebConfig(u'U', "127.255.255.254");  // never read: T: decides
  ASSERT_TRUE(tool.openWindow());

  tool.clickButtonPlace();

  // A successful initialisation shows the standard lines and replaces the init button with the
  // cleanup button at the same place.
  EXPECT_EQ(tool.lines(), tool.standardInitialised()) << describe(tool.lines());
  EXPECT_FALSE(tool.initButtonVisible());
  EXPECT_TRUE(tool.cleanButtonVisible());
}

// As a new user sets the tool up: the README's settings.ini, saved as Notepad
// saves it (byte-order mark, CR LF), its driveT naming this node's T: folder.
TEST(ToolEndToEnd, TheReadmeSettingsFileFindsDriveTAndConnects) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'T', tool.standin().address());
  const std::string driveT = tool.settings().driveFolders.at(u'T');
  // The README's linux-settings example, as it is written there.
  std::string example = testsupport::readmeExample(KLT_README_PATH, "linux-settings");
  const std::string readmeFolder = "/mnt/cluster-t";
  // The example must name this placeholder folder; it is swapped for this session's T: folder, so
  // the file points at the written web.config.
  const std::size_t at = example.find(readmeFolder);
  ASSERT_NE(at, std::string::npos)
      << "README has no linux-settings example naming " << readmeFolder;
  example.replace(at, readmeFolder.size(), driveT);
  // The settings folder is placed next to the T: folder, under the same parent.
  const std::filesystem::path config = std::filesystem::path(driveT).parent_path() / "config";
  std::filesystem::create_directories(config);
  std::ofstream file(config / "settings.ini", std::ios::binary);
  // The UTF-8 byte-order mark comes first, so the loader must accept a file that starts with it.
  file << "\xEF\xBB\xBF";
  // Each LF becomes CR LF; every other byte is written unchanged.
  for (const char c : example) file << (c == '\n' ? "\r\n" : std::string(1, c));
  file.close();

  std::ostringstream report;
  // loadFrom writes any complaint to report. An empty report means the Notepad-style file parsed
  // cleanly, and the loaded settings replace the session's own.
  tool.settings() =
      posix_settings::loadFrom(config.string(), tool.standin().password().c_str(), report);
  EXPECT_EQ(report.str(), "");
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();

  EXPECT_EQ(tool.lines(), tool.standardInitialised()) << describe(tool.lines());
}

// Only U: names the server, so the lookup must fall through to it when T: holds no web.config.
TEST(ToolEndToEnd, InitialisationFromTheUDriveAlone) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'U', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  EXPECT_EQ(tool.lines(), tool.standardInitialised()) << describe(tool.lines());
}

TEST(ToolEndToEnd, CleanupShrinksTheLogAndLeavesTheDatabaseInFullRecovery) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'T', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  ASSERT_TRUE(tool.cleanButtonVisible()) << describe(tool.lines());
  const long long logBefore = jsonInt(tool.standin().lastState(), kLogSize);

  tool.clickButtonPlace();

  EXPECT_EQ(tool.lines(), expected::joined({{expected::cleanupDoneLine()},
                                            expected::afterCleanupReport(
                                                u"MarovelDB", u"10MB", u"MarovelDB_log", u"11MB")}))
      << describe(tool.lines());
  const std::string state = tool.standin().lastState();
  EXPECT_EQ(jsonPath(state, kRecovery), "FULL");
  // The log must be strictly smaller; the list's 11MB alone would not prove the server shrank it.
  EXPECT_LT(jsonInt(state, kLogSize), logBefore);
  EXPECT_TRUE(tool.cleanButtonVisible());
}

TEST(ToolEndToEnd, SecondCleanupInTheSameRunRunsTheBatchAgain) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'T', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  tool.clickButtonPlace();
  // Batches counted after the first cleanup, so the third press can be shown to send new ones.
  const std::size_t batchesAfterFirst = tool.standin().eventsOf("batch").size();

  tool.clickButtonPlace();

  // Nine lines with the done line first: the same shape as a single cleanup's list.
  ASSERT_EQ(tool.lines().size(), 9u) << describe(tool.lines());
  EXPECT_EQ(tool.lines()[0], expected::cleanupDoneLine());
  int shrinks = 0;
  for (const std::string& batch : tool.standin().eventsOf("batch")) {
    if (testsupport::jsonField(batch, "text").find("SHRINKFILE") != std::string::npos) ++shrinks;
  }
  // Two SHRINKFILE batches: the second cleanup ran the shrink again rather than reusing the first
  // result.
  EXPECT_EQ(shrinks, 2);
  EXPECT_GT(tool.standin().eventsOf("batch").size(), batchesAfterFirst);
  EXPECT_EQ(jsonPath(tool.standin().lastState(), kRecovery), "FULL");
}

TEST(ToolEndToEnd, FailedCleanupShowsTheSixteenLines) {
  ToolSession tool;
  ASSERT_TRUE(
      tool.startStandin(standardScenario("fault statement-error \"DBCC SHRINKFILE\" 9002 17 "
                                         "message \"The transaction log is full.\"\n")));
  tool.writeWebConfig(u'T', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  ASSERT_TRUE(tool.cleanButtonVisible()) << describe(tool.lines());

  tool.clickButtonPlace();

  // The shrink never ran, so the log file keeps its size; then why: the
  // server's answer, the recovery model read back, why the log stays large.
  EXPECT_EQ(tool.lines(),
            expected::joined(
                {expected::cleanupFailureBlock(),
                 expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"1GB"),
                 tool.shown({u"服务器答复（错误 9002）：The transaction log is full.",
                             u"数据库已是完整恢复模式（FULL）",
                             u"日志没能缩小：日志文件末尾的部分还在使用中，请过几分钟再点一次"
                             u"“立即清理日志”（NOTHING）"})}))
      << describe(tool.lines());
  // After a failed cleanup the button stays, so the operator can press it again.
  EXPECT_TRUE(tool.cleanButtonVisible());
}

TEST(ToolEndToEnd, FailedThenSuccessfulInitialisation) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'T', tool.standin().address());
  // The right password is kept so it can be restored for the second press.
  const Text rightPassword = tool.settings().databasePassword;
  tool.settings().databasePassword = u"not-the-password";
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  ASSERT_EQ(tool.lines(),
            expected::joined({expected::connectFailureBlock(),
                              tool.shown({u"原因：服务器拒绝了 sa 登录，多半是密码不对（错误 "
                                          u"18456）；请检查密码设置"})}));

  // The window reads the password setting at each press.
  tool.settings().databasePassword = rightPassword;
  // The failed initialisation left the init button at this place, so this press initialises again,
  // now with the right password.
  tool.clickButtonPlace();
  EXPECT_EQ(tool.lines(), tool.standardInitialised()) << describe(tool.lines());
}

}  // namespace
}  // namespace e2e
