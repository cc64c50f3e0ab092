// One fault at a time between the tool and its database: for each, the exact
// lines in the list, the button left to press, the connections the stand-in
// still holds, and the state the database is left in. Whatever the fault, the
// tool may report a done cleanup only when the database is back in full
// recovery, and a failed batch is followed by one attempt to put it back in
// full recovery.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "shell/password_hint.h"
#include "tool_session.h"

namespace e2e {
namespace {

using testsupport::jsonField;
using testsupport::jsonInt;
using testsupport::jsonPath;

const std::vector<std::string> kRecovery{"databases", "Maroveldb", "recovery"};
const std::vector<std::string> kLogPages{"databases", "Maroveldb", "files", "MarovelDB_log",
                                         "size"};

// The standard log: 131072 pages (1GB), 130000 used, 1408 active (11MB).
constexpr long long kLogUntouched = 131072;
constexpr long long kLogShrunk = 1408;
constexpr long long kLogShrunkInFullRecovery = 130000;  // nothing truncated: used pages stay

enum class Setup { kNone, kWrongPassword, kNoPassword, kNothingListens, kShortCommandTimeout };

// A stalled statement is cancelled after this many seconds (the tool's own is 30).
constexpr int kShortCommandTimeoutSeconds = 2;
// What the tool sends after a failed batch.
const std::string kRestoreFull = "ALTER DATABASE MarovelDB SET RECOVERY FULL;";

struct FaultRow {
  const char* name;
  std::string scenario;
  Setup setup = Setup::kNone;
  // One entry per click at the buttons' place: the logins it makes and the
  // connections the stand-in holds open once it is done.
  std::vector<int> loginsPerPress;
  std::vector<int> openAfterPress;
  std::vector<Text> lines;  // the whole list after the last press, reasons whole (reason())
  bool cleanShown;  // 立即清理日志 in the buttons' place afterwards, else 系统初始化
  const char* recovery;  // of Maroveldb afterwards; "" when the server has no such database
  long long logPages;
  const char* lastLogin;   // the last login's outcome; "" when no login reached the server
  const char* batchEnd;    // how the cleanup batch ended; "" when none was sent
  const char* firstError;  // the batch's first error number; "" for none
  int restores;            // statements that restore full recovery, as the server saw them
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

std::vector<Text> cleanupFailedThenReport(const Text& logSize) {
  return expected::joined(
      {expected::cleanupFailureBlock(),
       expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", logSize)});
}

// A reason line as the tool tells it, whole: the list cuts it to its width
// (ToolSession::shown). In it "{address}" stands for the stand-in's address;
// the reason kPasswordHint stands for where this platform sets the password.
constexpr char16_t kReasonMark = u'\x01';
Text reason(std::u16string_view whole) { return kReasonMark + Text(whole); }
const Text kPasswordHint = reason(u"{password hint}");

// The list as the window shows it: each reason cut to the list's width.
std::vector<Text> shownList(const ToolSession& tool, const std::vector<Text>& lines,
                            const Text& address) {
  std::vector<Text> out;
  for (const Text& line : lines) {
    if (line.empty() || line.front() != kReasonMark) {
      out.push_back(line);
      continue;
    }
    std::vector<Text> whole{line.substr(1)};
    if (line == kPasswordHint) {
      whole = password_hint::passwordHint();
      whole.front() = u"设置方法：" + whole.front();
    }
    for (Text& w : whole) {
      const std::size_t at = w.find(u"{address}");
      if (at != Text::npos) w.replace(at, 9, address);
    }
    for (const Text& shown : tool.shown(whole)) out.push_back(shown);
  }
  return out;
}

// Two presses, each failing to connect: each appends the block and why.
std::vector<Text> twoConnectFailures(const std::vector<Text>& why) {
  return expected::joined(
      {expected::connectFailureBlock(), why, expected::connectFailureBlock(), why});
}

const Text kLoginRefused =
    reason(u"原因：服务器拒绝了 sa 登录，多半是密码不对（错误 18456）；请检查密码设置");
const Text kNoPassword = reason(u"原因：没有设置数据库登录密码，没有连接");
Text serverRefused(std::u16string_view code) {
  return reason(u"原因：找不到服务器 {address}，或它拒绝了连接（" + Text(code) +
                u"）；请检查地址，以及 SQL Server 服务是否在运行");
}
const Text kRecoveryFull = reason(u"数据库已是完整恢复模式（FULL）");
// The stand-in holds nothing back (NOTHING): the log that stays large has its
// end in use.
const Text kEndInUse = reason(
    u"日志没能缩小：日志文件末尾的部分还在使用中，请过几分钟再点一次“立即清理日志”（NOTHING）");
Text serverAnswer(std::u16string_view codeAndText) {
  return reason(u"服务器答复（" + Text(codeAndText));
}

std::string statementFault(const std::string& match, const std::string& rest) {
  return standardScenario("fault statement-error \"" + match + "\" " + rest + "\n");
}

// One fault per row. Each row reads: the fault and how the test sets it up;
// per press, the logins and the connections held; the list and the button
// left in the buttons' place; the database afterwards; what the server saw of
// the last login and of the cleanup batch.
// clang-format off
const std::vector<FaultRow> kRows = {
    // The control row: no fault, a done cleanup.
    {.name = "NoFault", .scenario = standardScenario(),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = expected::joined({{expected::cleanupDoneLine()},
                                expected::afterCleanupReport(u"MarovelDB", u"10MB",
                                                             u"MarovelDB_log", u"11MB")}),
     .cleanShown = true,
     .recovery = "FULL", .logPages = kLogShrunk,
     .lastLogin = "ok", .batchEnd = "completed", .firstError = "", .restores = 0},

    // Connecting fails: one login at most, nothing held, nothing sent; each
    // press appends the block and why, and leaves 系统初始化 to press again.
    {.name = "WrongPassword", .scenario = standardScenario(), .setup = Setup::kWrongPassword,
     .loginsPerPress = {1, 1}, .openAfterPress = {0, 0},
     .lines = twoConnectFailures({kLoginRefused}), .cleanShown = false,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "wrong-password", .batchEnd = "", .firstError = "", .restores = 0},
    // As with a password setting that could not be read: told, and no login goes out.
    {.name = "NoPassword", .scenario = standardScenario(), .setup = Setup::kNoPassword,
     .loginsPerPress = {0, 0}, .openAfterPress = {0, 0},
     .lines = twoConnectFailures({kNoPassword, kPasswordHint}), .cleanShown = false,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "", .batchEnd = "", .firstError = "", .restores = 0},
    {.name = "UnknownDatabase",
     .scenario = "database Parkingdb recovery FULL\nfile Parkingdb data size 1280\n"
                 "file Parkingdb_log log size 131072\n",
     .loginsPerPress = {1}, .openAfterPress = {0},
     .lines = expected::joined({expected::connectFailureBlock(),
                                {reason(u"原因：服务器上没有 Maroveldb 数据库，或 sa 无权打开它（错误 4060）")}}),
     .cleanShown = false,
     .recovery = "", .logPages = 0,
     .lastLogin = "unknown-database", .batchEnd = "", .firstError = "", .restores = 0},
    {.name = "ClosedPort", .scenario = standardScenario(), .setup = Setup::kNothingListens,
     .loginsPerPress = {0, 0}, .openAfterPress = {0, 0},
     .lines = twoConnectFailures({serverRefused(u"错误 20009")}), .cleanShown = false,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "", .batchEnd = "", .firstError = "", .restores = 0},
    // Accepts and never answers: the login timeout ends the attempt.
    {.name = "SilentServer", .scenario = standardScenario("fault no-answer\n"),
     .loginsPerPress = {0, 0}, .openAfterPress = {0, 0},
     .lines = twoConnectFailures({reason(u"原因：服务器 {address} 在登录超时内没有应答（HYT00）；"
                                         u"请检查服务器是否开着、网络是否通")}),
     .cleanShown = false,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "", .batchEnd = "", .firstError = "", .restores = 0},
    // The server takes no login at all: it closes the connection, which the
    // driver tells as a connection it could not make.
    {.name = "LoginsRefusedFromTheFirst",
     .scenario = standardScenario("fault refuse-logins-after 0\n"),
     .loginsPerPress = {1, 1}, .openAfterPress = {0, 0},
     .lines = twoConnectFailures({serverRefused(u"08001")}), .cleanShown = false,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "connection-limit", .batchEnd = "", .firstError = "", .restores = 0},
    // The 41st login is refused: connect stops there and keeps the 40; the
    // next press closes those 40 before it tries again (and is refused).
    {.name = "LoginsRefusedAfter40", .scenario = standardScenario("fault refuse-logins-after 40\n"),
     .loginsPerPress = {41, 1}, .openAfterPress = {40, 0},
     .lines = twoConnectFailures({serverRefused(u"08001")}), .cleanShown = false,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "connection-limit", .batchEnd = "", .firstError = "", .restores = 0},

    // A statement of the cleanup batch fails: the server's answer, the
    // recovery model read back, and why a log of 50 MB or more stays.
    {.name = "FirstStatementFailsAndStopsTheBatch",
     .scenario = statementFault("USE [MarovelDB]", "911 16 abort"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = expected::joined({cleanupFailedThenReport(u"1GB"),
                                {serverAnswer(u"错误 911）：Injected error 911."), kRecoveryFull,
                                 kEndInUse}}),
     .cleanShown = true,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "aborted", .firstError = "911", .restores = 1},
    {.name = "ShrinkFailsAndTheBatchGoesOn", .scenario = statementFault("SHRINKFILE", "8985 16"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = expected::joined({cleanupFailedThenReport(u"1GB"),
                                {serverAnswer(u"错误 8985）：Injected error 8985."), kRecoveryFull,
                                 kEndInUse}}),
     .cleanShown = true,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "completed", .firstError = "8985", .restores = 1},
    // Class 17 stops the batch between SIMPLE and FULL; the restore mends it.
    {.name = "ShrinkFailsAndStopsTheBatch", .scenario = statementFault("SHRINKFILE", "9002 17"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = expected::joined({cleanupFailedThenReport(u"1GB"),
                                {serverAnswer(u"错误 9002）：Injected error 9002."), kRecoveryFull,
                                 kEndInUse}}),
     .cleanShown = true,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "aborted", .firstError = "9002", .restores = 1},
    // The server refuses FULL itself: both last statements fail, and so does
    // the one restore; the database stays in SIMPLE, and the list says so.
    {.name = "SwitchBackToFullFails", .scenario = statementFault("RECOVERY FULL", "50000 16"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = expected::joined({cleanupFailedThenReport(u"11MB"),
                                {serverAnswer(u"错误 50000）：Injected error 50000."),
                                 reason(u"警告：数据库仍是简单恢复模式（SIMPLE），日志备份会失败；"
                                        u"请再点一次“立即清理日志”，仍不行请联系Tavrel")}}),
     .cleanShown = true,
     .recovery = "SIMPLE", .logPages = kLogShrunk,
     .lastLogin = "ok", .batchEnd = "completed", .firstError = "50000", .restores = 1},

    // The server goes away at the shrink, after the switch to SIMPLE: the
    // reply breaks off and that one connection is gone; the restore goes out
    // on another.
    {.name = "ConnectionDroppedMidReply",
     .scenario = standardScenario("fault disconnect \"SHRINKFILE\"\n"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 99},
     .lines = expected::joined({cleanupFailedThenReport(u"1GB"),
                                {serverAnswer(u"错误 20017）：Unexpected EOF from the server"),
                                 kRecoveryFull, kEndInUse}}),
     .cleanShown = true,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "disconnect", .firstError = "", .restores = 1},
    // The shrink outlasts the command timeout: the client cancels the batch
    // (ATTENTION) after the switch to SIMPLE; the connection stays usable.
    {.name = "ShrinkOutlastsTheCommandTimeout",
     .scenario = standardScenario("fault statement-delay \"SHRINKFILE\" 30000\n"),
     .setup = Setup::kShortCommandTimeout,
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = expected::joined({cleanupFailedThenReport(u"1GB"),
                                {serverAnswer(u"HYT00）：Timeout expired"),
                                 serverAnswer(u"HY008）：Operation was cancelled"), kRecoveryFull,
                                 kEndInUse}}),
     .cleanShown = true,
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "attention", .firstError = "", .restores = 1},
    // A database in an availability group refuses every ALTER DATABASE, the
    // restore too; the shrink runs in full recovery and only cuts the file to
    // its used pages.
    {.name = "AlterDatabaseRefused1468", .scenario = standardScenario("fault availability-group\n"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = expected::joined({cleanupFailedThenReport(u"1015MB"),
                                {serverAnswer(u"错误 1468）：The operation cannot be performed on "
                                              u"database \"Maroveldb\" because it is involved in a "
                                              u"database mirroring session or an availability "
                                              u"group. Some configurations are not allowed on a "
                                              u"database that is participating in database "
                                              u"mirroring or in an availability group."),
                                 serverAnswer(u"错误 5069）：ALTER DATABASE statement failed."),
                                 kRecoveryFull, kEndInUse}}),
     .cleanShown = true,
     .recovery = "FULL", .logPages = kLogShrunkInFullRecovery,
     .lastLogin = "ok", .batchEnd = "completed", .firstError = "1468", .restores = 1},
};
// clang-format on

class FaultMatrix : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FaultMatrix, ListStateAndConnectionsAfterTheFault) {
  const FaultRow& row = GetParam();
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(row.scenario));
  tool.writeWebConfig(u'T', tool.standin().address());
  if (row.setup == Setup::kWrongPassword) tool.settings().databasePassword = u"not-the-password";
  if (row.setup == Setup::kNoPassword) tool.settings().databasePassword.clear();
  if (row.setup == Setup::kNothingListens) tool.standin().stop();
  if (row.setup == Setup::kShortCommandTimeout) tool.setCommandTimeout(kShortCommandTimeoutSeconds);
  ASSERT_TRUE(tool.openWindow());
  testsupport::Standin& db = tool.standin();

  std::size_t loginsBefore = 0;
  for (std::size_t press = 0; press < row.loginsPerPress.size(); ++press) {
    SCOPED_TRACE("press " + std::to_string(press + 1));
    tool.clickButtonPlace();
    const std::size_t logins = db.eventsOf("login").size();
    EXPECT_EQ(static_cast<int>(logins - loginsBefore), row.loginsPerPress[press]);
    loginsBefore = logins;
    if (db.running()) {
      EXPECT_TRUE(db.waitForOpenConnections(row.openAfterPress[press], 10000))
          << "open: " << db.openConnections();
    }
  }

  const std::vector<Text> lines = tool.lines();
  EXPECT_EQ(lines, shownList(tool, row.lines, text::fromUtf8(db.address()))) << describe(lines);
  EXPECT_EQ(tool.cleanButtonVisible(), row.cleanShown);
  EXPECT_EQ(tool.initButtonVisible(), !row.cleanShown);
  const std::string state = db.lastState();
  EXPECT_EQ(jsonPath(state, kRecovery), row.recovery);
  if (*row.recovery != '\0') {
    EXPECT_EQ(jsonInt(state, kLogPages), row.logPages);
  }
  const bool reportedDone = std::count(lines.begin(), lines.end(), expected::cleanupDoneLine()) > 0;
  EXPECT_FALSE(reportedDone && jsonPath(state, kRecovery) != "FULL")
      << "a done cleanup reported while the database is in " << jsonPath(state, kRecovery);

  const std::vector<std::string> logins = db.eventsOf("login");
  EXPECT_EQ(logins.empty() ? "" : jsonField(logins.back(), "outcome"), row.lastLogin);
  // One state line at start, then one after each batch: the cleanup's tells
  // how the batch ended and which error it met first.
  const std::vector<std::string> batches = db.eventsOf("batch");
  const auto cleanup = std::find_if(batches.begin(), batches.end(), [](const std::string& b) {
    return jsonField(b, "text").find("SHRINKFILE") != std::string::npos;
  });
  ASSERT_EQ(cleanup != batches.end(), *row.batchEnd != '\0');
  std::vector<std::string> restores;
  std::copy_if(batches.begin(), batches.end(), std::back_inserter(restores),
               [](const std::string& b) { return jsonField(b, "text") == kRestoreFull; });
  EXPECT_EQ(static_cast<int>(restores.size()), row.restores);
  if (cleanup == batches.end()) return;
  // Never on the batch's own connection, which may be the one that died.
  for (const std::string& r : restores)
    EXPECT_NE(jsonField(r, "conn"), jsonField(*cleanup, "conn"));
  const std::vector<std::string> states = db.eventsOf("state");
  const auto index = static_cast<std::size_t>(cleanup - batches.begin()) + 1;
  ASSERT_LT(index, states.size());
  EXPECT_EQ(jsonField(states[index], "batch"), row.batchEnd);
  const std::string errors = jsonField(states[index], "errors");
  if (*row.firstError == '\0') {
    EXPECT_EQ(errors, "[]");
  } else {
    const std::string first = std::string("[\"") + row.firstError + ":";
    EXPECT_EQ(errors.substr(0, first.size()), first) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FaultRow>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace e2e
