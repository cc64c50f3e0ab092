// The tool end to end: the real window offscreen, the real ODBC driver and
// the SQL Server stand-in, from the web.config on T: or U: to the cleanup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/password_hint.h"
#include "shell/settings/settings_posix.h"
#include "tests/support/readme_example.h"
#include "tool_session.h"

namespace e2e {
namespace {

using testsupport::jsonInt;
using testsupport::jsonPath;

const std::vector<std::string> kLogSize{"databases", "Maroveldb", "files", "MarovelDB_log", "size"};
const std::vector<std::string> kRecovery{"databases", "Maroveldb", "recovery"};

std::vector<Text> standardInitialised() {
  return initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log", initialLogSizeLine(u"1GB"));
}

std::vector<Text> concat(std::vector<Text> a, const std::vector<Text>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ToolEndToEnd, InitialisationFromTheTDriveListsTheTenLinesAndSwapsTheButtons) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'T', tool.standin().address());
  tool.writeWebConfig(u'U', "127.255.255.254");  // never read: T: decides
  ASSERT_TRUE(tool.openWindow());

  tool.clickButtonPlace();

  EXPECT_EQ(tool.lines(), standardInitialised()) << describe(tool.lines());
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
  std::string example = testsupport::readmeExample(KLT_README_PATH, "linux-settings");
  const std::string readmeFolder = "/mnt/cluster-t";
  const std::size_t at = example.find(readmeFolder);
  ASSERT_NE(at, std::string::npos)
      << "README has no linux-settings example naming " << readmeFolder;
  example.replace(at, readmeFolder.size(), driveT);
  const std::filesystem::path config = std::filesystem::path(driveT).parent_path() / "config";
  std::filesystem::create_directories(config);
  std::ofstream file(config / "settings.ini", std::ios::binary);
  file << "\xEF\xBB\xBF";
  for (const char c : example) file << (c == '\n' ? "\r\n" : std::string(1, c));
  file.close();

  std::ostringstream report;
  tool.settings() =
      posix_settings::loadFrom(config.string(), tool.standin().password().c_str(), report);
  EXPECT_EQ(report.str(), "");
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();

  EXPECT_EQ(tool.lines(), standardInitialised()) << describe(tool.lines());
}

TEST(ToolEndToEnd, InitialisationFromTheUDriveAlone) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'U', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  EXPECT_EQ(tool.lines(), standardInitialised()) << describe(tool.lines());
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

  std::vector<Text> expected{cleanupDoneLine()};
  expected = concat(expected, afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"11MB"));
  EXPECT_EQ(tool.lines(), expected) << describe(tool.lines());
  const std::string state = tool.standin().lastState();
  EXPECT_EQ(jsonPath(state, kRecovery), "FULL");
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
  const std::size_t batchesAfterFirst = tool.standin().eventsOf("batch").size();

  tool.clickButtonPlace();

  ASSERT_EQ(tool.lines().size(), 9u) << describe(tool.lines());
  EXPECT_EQ(tool.lines()[0], cleanupDoneLine());
  int shrinks = 0;
  for (const std::string& batch : tool.standin().eventsOf("batch")) {
    if (testsupport::jsonField(batch, "text").find("SHRINKFILE") != std::string::npos) ++shrinks;
  }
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

  // The shrink never ran, so the log file keeps its size; the recovery model
  // can't be read back from the stand-in.
  const std::vector<Text> expected =
      concat(concat(cleanupFailureBlock(),
                    afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"1GB")),
             tool.shown({recoveryUnknownReason()}));
  EXPECT_EQ(tool.lines(), expected) << describe(tool.lines());
  EXPECT_TRUE(tool.cleanButtonVisible());
}

// Connection failures: each press of "系统初始化" appends one seven-line block
// and leaves the button usable. Rows of the fault matrix to come.
struct ConnectFailureCase {
  const char* name;
  std::string scenarioExtra;
  bool wrongPassword;
  bool emptyPassword;        // as with a refused password file: told, and no login tried
  bool noServer;             // the address names nothing that listens
  const char* loginOutcome;  // as the stand-in logs it; null: no login reaches it
};

void PrintTo(const ConnectFailureCase& c, std::ostream* os) { *os << c.name; }

class ConnectFailure : public ::testing::TestWithParam<ConnectFailureCase> {};

TEST_P(ConnectFailure, EachPressAppendsTheFailureBlock) {
  const ConnectFailureCase& c = GetParam();
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario(c.scenarioExtra)));
  tool.writeWebConfig(u'T', tool.standin().address());
  if (c.wrongPassword) tool.settings().databasePassword = u"not-the-password";
  if (c.emptyPassword) tool.settings().databasePassword.clear();
  if (c.noServer) tool.standin().stop();
  ASSERT_TRUE(tool.openWindow());

  tool.clickButtonPlace();
  tool.clickButtonPlace();

  std::vector<Text> press = connectFailureBlock();
  if (c.emptyPassword) {
    press = concat(press, tool.shown({u"原因：没有设置数据库登录密码，没有连接",
                                      u"设置方法：" + password_hint::passwordHint()}));
  }
  EXPECT_EQ(tool.lines(), concat(press, press)) << describe(tool.lines());
  EXPECT_TRUE(tool.initButtonVisible());
  EXPECT_FALSE(tool.cleanButtonVisible());
  // The failure came from the fault of this row.
  const std::vector<std::string> logins = tool.standin().eventsOf("login");
  if (c.loginOutcome == nullptr) {
    EXPECT_TRUE(logins.empty());
  } else {
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(testsupport::jsonField(logins.back(), "outcome"), c.loginOutcome);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, ConnectFailure,
    ::testing::Values(ConnectFailureCase{"WrongPassword", "", true, false, false, "wrong-password"},
                      ConnectFailureCase{"NoPassword", "", false, true, false, nullptr},
                      ConnectFailureCase{"LoginsRefused", "fault refuse-logins-after 0\n", false,
                                         false, false, "connection-limit"},
                      ConnectFailureCase{"SilentServer", "fault no-answer\n", false, false, false,
                                         nullptr},
                      ConnectFailureCase{"NothingListens", "", false, false, true, nullptr}),
    [](const ::testing::TestParamInfo<ConnectFailureCase>& p) {
      return std::string(p.param.name);
    });

TEST(ToolEndToEnd, FailedThenSuccessfulInitialisation) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario()));
  tool.writeWebConfig(u'T', tool.standin().address());
  const Text rightPassword = tool.settings().databasePassword;
  tool.settings().databasePassword = u"not-the-password";
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  ASSERT_EQ(tool.lines(), connectFailureBlock());

  // The window reads the password setting at each press.
  tool.settings().databasePassword = rightPassword;
  tool.clickButtonPlace();
  EXPECT_EQ(tool.lines(), standardInitialised()) << describe(tool.lines());
}

}  // namespace
}  // namespace e2e
