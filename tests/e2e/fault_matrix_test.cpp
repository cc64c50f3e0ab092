// One fault at a time between the tool and its database: for each, the exact
// lines in the list, the connections the stand-in still holds, and the state
// the database is left in. Whatever the fault, the tool may report a done
// cleanup only when the database is back in full recovery, and a failed
// batch is followed by one attempt to put it back in full recovery.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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

enum class Setup { kNone, kWrongPassword, kNothingListens, kShortCommandTimeout };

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
  std::vector<Text> lines;         // the whole list after the last press, less the reasons
  std::vector<Text> reasons = {};  // then told, each cut to the list's width
  const char* recovery;  // of Maroveldb afterwards; "" when the server has no such database
  long long logPages;
  const char* lastLogin;   // the last login's outcome; "" when no login reached the server
  const char* batchEnd;    // how the cleanup batch ended; "" when none was sent
  const char* firstError;  // the batch's first error number; "" for none
  int restores;            // statements that restore full recovery, as the server saw them
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

std::vector<Text> concat(std::vector<Text> a, const std::vector<Text>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Text> cleanupFailedThenReport(const Text& logSize) {
  return concat(cleanupFailureBlock(),
                afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", logSize));
}

std::string statementFault(const std::string& match, const std::string& rest) {
  return standardScenario("fault statement-error \"" + match + "\" " + rest + "\n");
}

// One fault per row. Each row reads: the fault and how the test sets it up;
// per press, the logins and the connections held; the list; the database
// afterwards; what the server saw of the last login and of the cleanup batch.
// clang-format off
const std::vector<FaultRow> kRows = {
    // The control row: no fault, a done cleanup.
    {.name = "NoFault", .scenario = standardScenario(),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = concat({cleanupDoneLine()},
                     afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"11MB")),
     .recovery = "FULL", .logPages = kLogShrunk,
     .lastLogin = "ok", .batchEnd = "completed", .firstError = "", .restores = 0},

    // Connecting fails: one login at most, nothing held, nothing sent.
    {.name = "WrongPassword", .scenario = standardScenario(), .setup = Setup::kWrongPassword,
     .loginsPerPress = {1}, .openAfterPress = {0},
     .lines = connectFailureBlock(),
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "wrong-password", .batchEnd = "", .firstError = "", .restores = 0},
    {.name = "UnknownDatabase",
     .scenario = "database Parkingdb recovery FULL\nfile Parkingdb data size 1280\n"
                 "file Parkingdb_log log size 131072\n",
     .loginsPerPress = {1}, .openAfterPress = {0},
     .lines = connectFailureBlock(),
     .recovery = "", .logPages = 0,
     .lastLogin = "unknown-database", .batchEnd = "", .firstError = "", .restores = 0},
    {.name = "ClosedPort", .scenario = standardScenario(), .setup = Setup::kNothingListens,
     .loginsPerPress = {0}, .openAfterPress = {0},
     .lines = connectFailureBlock(),
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "", .batchEnd = "", .firstError = "", .restores = 0},
    // Accepts and never answers: the login timeout ends the attempt.
    {.name = "SilentServer", .scenario = standardScenario("fault no-answer\n"),
     .loginsPerPress = {0}, .openAfterPress = {0},
     .lines = connectFailureBlock(),
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "", .batchEnd = "", .firstError = "", .restores = 0},
    // The 41st login is refused: connect stops there and keeps the 40; the
    // next press closes those 40 before it tries again (and is refused).
    {.name = "LoginsRefusedAfter40", .scenario = standardScenario("fault refuse-logins-after 40\n"),
     .loginsPerPress = {41, 1}, .openAfterPress = {40, 0},
     .lines = concat(connectFailureBlock(), connectFailureBlock()),
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "connection-limit", .batchEnd = "", .firstError = "", .restores = 0},

    // A statement of the cleanup batch fails. The stand-in's sys.databases has
    // no log_reuse_wait_desc, so the recovery model can't be read back after it.
    {.name = "FirstStatementFailsAndStopsTheBatch",
     .scenario = statementFault("USE [MarovelDB]", "911 16 abort"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = cleanupFailedThenReport(u"1GB"), .reasons = {recoveryUnknownReason()},
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "aborted", .firstError = "911", .restores = 1},
    {.name = "ShrinkFailsAndTheBatchGoesOn", .scenario = statementFault("SHRINKFILE", "8985 16"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = cleanupFailedThenReport(u"1GB"), .reasons = {recoveryUnknownReason()},
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "completed", .firstError = "8985", .restores = 1},
    // Class 17 stops the batch between SIMPLE and FULL; the restore mends it.
    {.name = "ShrinkFailsAndStopsTheBatch", .scenario = statementFault("SHRINKFILE", "9002 17"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = cleanupFailedThenReport(u"1GB"), .reasons = {recoveryUnknownReason()},
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "aborted", .firstError = "9002", .restores = 1},
    // The server refuses FULL itself: both last statements fail, and so does
    // the one restore; the database stays in SIMPLE.
    {.name = "SwitchBackToFullFails", .scenario = statementFault("RECOVERY FULL", "50000 16"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = cleanupFailedThenReport(u"11MB"), .reasons = {recoveryUnknownReason()},
     .recovery = "SIMPLE", .logPages = kLogShrunk,
     .lastLogin = "ok", .batchEnd = "completed", .firstError = "50000", .restores = 1},

    // The server goes away at the shrink, after the switch to SIMPLE: the
    // reply breaks off and that one connection is gone; the restore goes out
    // on another.
    {.name = "ConnectionDroppedMidReply",
     .scenario = standardScenario("fault disconnect \"SHRINKFILE\"\n"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 99},
     .lines = cleanupFailedThenReport(u"1GB"), .reasons = {recoveryUnknownReason()},
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "disconnect", .firstError = "", .restores = 1},
    // The shrink outlasts the command timeout: the client cancels the batch
    // (ATTENTION) after the switch to SIMPLE; the connection stays usable.
    {.name = "ShrinkOutlastsTheCommandTimeout",
     .scenario = standardScenario("fault statement-delay \"SHRINKFILE\" 30000\n"),
     .setup = Setup::kShortCommandTimeout,
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = cleanupFailedThenReport(u"1GB"), .reasons = {recoveryUnknownReason()},
     .recovery = "FULL", .logPages = kLogUntouched,
     .lastLogin = "ok", .batchEnd = "attention", .firstError = "", .restores = 1},
    // A database in an availability group refuses every ALTER DATABASE, the
    // restore too; the shrink runs in full recovery and only cuts the file to
    // its used pages.
    {.name = "AlterDatabaseRefused1468", .scenario = standardScenario("fault availability-group\n"),
     .loginsPerPress = {100, 0}, .openAfterPress = {100, 100},
     .lines = cleanupFailedThenReport(u"1015MB"), .reasons = {recoveryUnknownReason()},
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
  std::vector<Text> expected = row.lines;
  for (const Text& line : tool.shown(row.reasons)) expected.push_back(line);
  EXPECT_EQ(lines, expected) << describe(lines);
  const std::string state = db.lastState();
  EXPECT_EQ(jsonPath(state, kRecovery), row.recovery);
  if (*row.recovery != '\0') {
    EXPECT_EQ(jsonInt(state, kLogPages), row.logPages);
  }
  const bool reportedDone = std::count(lines.begin(), lines.end(), cleanupDoneLine()) > 0;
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
