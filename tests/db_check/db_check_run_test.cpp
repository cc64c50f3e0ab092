// kestrun-db-check against the SQL Server stand-in: every check passes on a healthy
// server, a broken behaviour shows as its FAIL line and exit code 1, and the scratch
// database is gone afterwards, also after Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

#include "check_process.h"
#include "standin.h"

namespace {

using dbchecktest::CheckProcess;
using dbchecktest::runCheck;

const std::vector<std::string> kChecks = {"connect",
                                          "wrong-password",
                                          "create",
                                          "grow-log",
                                          "size-report",
                                          "cleanup",
                                          "cleanup-messages",
                                          "report-after-cleanup",
                                          "second-cleanup",
                                          "failing-batch",
                                          "report-after-failure",
                                          "restore-full",
                                          "failed-statement",
                                          "database-state",
                                          "open-transaction",
                                          "last-log-backup",
                                          "drop"};

std::vector<std::string> environmentFor(const testsupport::Standin& db) {
  return {"ODBCSYSINI=" + testsupport::odbcSysIniDir(),
          "KESTRUN_DATABASE_PASSWORD=" + db.password()};
}

std::vector<std::string> linesOf(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = output.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(output.substr(from, end - from));
  }
  return lines;
}

// Check name -> PASS, FAIL or SKIP, from the result lines.
std::map<std::string, std::string> statuses(const std::string& output) {
  std::map<std::string, std::string> out;
  for (const std::string& line : linesOf(output)) {
    const std::string status = line.substr(0, 4);
    if (status != "PASS" && status != "FAIL" && status != "SKIP") continue;
    const std::size_t end = line.find(' ', 5);
    out[line.substr(5, end - 5)] = status;
  }
  return out;
}

// Whether a state event's databases hold a scratch database.
bool namesAScratchDatabase(const std::string& state) {
  return testsupport::jsonField(state, "databases").find("kestrun_check_") != std::string::npos;
}

bool anyStateNamedAScratchDatabase(const testsupport::Standin& db) {
  const auto states = db.eventsOf("state");
  return std::any_of(states.begin(), states.end(), namesAScratchDatabase);
}

// The scratch database's name, from the first line of the output.
std::string scratchName(const std::string& output) {
  const std::size_t at = output.find("kestrun_check_");
  return at == std::string::npos ? "" : output.substr(at, 30);
}

// The session ids with a transaction open in the scratch database, state by state, as long
// as the stand-in lists the database: "[]" when none.
std::vector<std::string> scratchTransactions(const testsupport::Standin& db,
                                             const std::string& output) {
  const std::string name = scratchName(output);
  std::vector<std::string> open;
  for (const std::string& state : db.eventsOf("state")) {
    const std::string ids = testsupport::jsonPath(state, {"databases", name, "open_transactions"});
    if (!ids.empty()) open.push_back(ids);
  }
  return open;
}

TEST(DbCheckRun, EveryCheckPassesAndTheScratchDatabaseIsGone) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(""));
  const auto run = runCheck({db.address()}, environmentFor(db));
  std::cout << run.output;

  EXPECT_EQ(run.exitCode, 0);
  std::map<std::string, std::string> expected;
  for (const std::string& name : kChecks) expected[name] = "PASS";
  EXPECT_EQ(statuses(run.output), expected);
  const auto lines = linesOf(run.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind("kestrun-db-check ", 0), 0u);
  EXPECT_NE(lines.front().find("server " + db.address() + ", backend odbc"), std::string::npos);
  EXPECT_EQ(lines.back(), "17 of 17 checks passed");
  // The check held a transaction the server saw, and ended it before the drop.
  const auto open = scratchTransactions(db, run.output);
  EXPECT_TRUE(std::any_of(open.begin(), open.end(), [](const auto& ids) { return ids != "[]"; }));
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.back(), "[]");

  EXPECT_TRUE(anyStateNamedAScratchDatabase(db));
  EXPECT_FALSE(namesAScratchDatabase(db.lastState())) << db.lastState();
  // Only the scratch database is ever named.
  for (const std::string& batch : db.eventsOf("batch")) {
    std::string lower = testsupport::jsonField(batch, "text");
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(lower.find("marovel"), std::string::npos) << batch;
  }
}

struct BrokenServer {
  const char* name;
  const char* fault;                            // scenario line
  std::map<std::string, std::string> statuses;  // those that differ from PASS
  const char* shown;                            // part of the output
  bool scratchLeft;
};

void PrintTo(const BrokenServer& b, std::ostream* os) { *os << b.name; }

const std::map<std::string, std::string> kCreateFailedRestSkipped = {
    {"create", "FAIL"},
    {"grow-log", "SKIP"},
    {"size-report", "SKIP"},
    {"cleanup", "SKIP"},
    {"report-after-cleanup", "SKIP"},
    {"second-cleanup", "SKIP"},
    {"failing-batch", "SKIP"},
    {"report-after-failure", "SKIP"},
    {"restore-full", "SKIP"},
    {"cleanup-messages", "SKIP"},
    {"failed-statement", "SKIP"},
    {"database-state", "SKIP"},
    {"open-transaction", "SKIP"},
    {"last-log-backup", "SKIP"}};

class DbCheckBrokenServer : public ::testing::TestWithParam<BrokenServer> {};

TEST_P(DbCheckBrokenServer, ShowsTheFailedCheckAndExitsWithOne) {
  const BrokenServer& b = GetParam();
  testsupport::Standin db;
  ASSERT_TRUE(db.start(b.fault));
  const auto run = runCheck({db.address()}, environmentFor(db));

  EXPECT_EQ(run.exitCode, 1) << run.output;
  std::map<std::string, std::string> expected;
  for (const std::string& name : kChecks) expected[name] = "PASS";
  for (const auto& [name, status] : b.statuses) expected[name] = status;
  EXPECT_EQ(statuses(run.output), expected) << run.output;
  EXPECT_NE(run.output.find(b.shown), std::string::npos) << run.output;
  EXPECT_EQ(namesAScratchDatabase(db.lastState()), b.scratchLeft) << db.lastState();
  // However the checks went, no transaction stays open in the scratch database.
  const auto open = scratchTransactions(db, run.output);
  if (!open.empty()) {
    EXPECT_EQ(open.back(), "[]");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DbCheckBrokenServer,
    ::testing::Values(
        BrokenServer{"ShrinkRefused",
                     "fault statement-error \"SHRINKFILE\" 9002 16 message \"log full\"\n",
                     {{"cleanup", "FAIL"},
                      {"cleanup-messages", "FAIL"},
                      {"second-cleanup", "FAIL"},
                      {"failing-batch", "FAIL"}},
                     "batch answered 0; recovery model FULL; log 9216 -> 9216 pages",
                     false},
        // CREATE was sent for a free name, so the drop looks for the database.
        BrokenServer{"CreateRefused", "fault statement-error \"CREATE DATABASE\" 262 14\n",
                     kCreateFailedRestSkipped,
                     "PASS drop                  nothing to drop: 'kestrun_check_", false},
        // The database was made, but could not be seen right after: dropped all the same.
        BrokenServer{"ListingFailsRightAfterCreate",
                     "fault fail-once-after \"CREATE DATABASE\" \"sys.databases\"\n",
                     kCreateFailedRestSkipped,
                     "CREATE DATABASE answered 1; sys.databases could not be read", false},
        // Every recovery change refused: the create's answer fails, yet the rest runs.
        BrokenServer{"AvailabilityGroup",
                     "fault availability-group\n",
                     {{"create", "FAIL"},
                      {"cleanup", "FAIL"},
                      {"second-cleanup", "FAIL"},
                      {"restore-full", "FAIL"}},
                     "FAIL restore-full          batch with THROW after the switch to SIMPLE "
                     "answered 0 and left recovery model FULL",
                     false},
        // SQL Server 2000's answer to the state query: that check fails, the drop goes on.
        BrokenServer{"StateQueryUnknownView",
                     "fault statement-error \"log_reuse_wait_desc\" 208 16 message "
                     "\"Invalid object name 'sys.databases'.\"\n",
                     {{"database-state", "FAIL"}},
                     "FAIL database-state        sys.databases could not be read: 208 Invalid "
                     "object name 'sys.databases'.",
                     false},
        // The query fails while the check holds its transaction: rolled back all the same.
        BrokenServer{"TransactionViewUnknown",
                     "fault statement-error \"dm_tran_database_transactions\" 208 16 message "
                     "\"Invalid object name 'sys.dm_tran_database_transactions'.\"\n",
                     {{"open-transaction", "FAIL"}},
                     "the query could not be read: 208 Invalid object name "
                     "'sys.dm_tran_database_transactions'.; ROLLBACK answered 1,",
                     false},
        // The 200 logins of the two pools are all there is: none for the held transaction's
        // connection or the drop's.
        BrokenServer{"NoLoginLeftForTheDrop",
                     "fault refuse-logins-after 200\n",
                     {{"open-transaction", "FAIL"}, {"drop", "FAIL"}},
                     "no connection to master; drop it by hand: ALTER DATABASE [kestrun_check_",
                     true}),
    [](const auto& p) { return std::string(p.param.name); });

struct Interruption {
  const char* name;
  const char* stalled;  // the statement the server sits on when Ctrl+C comes
  const char* summary;
  bool transactionOpen;  // the check's own, in the scratch database, when Ctrl+C comes
};

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

class DbCheckInterrupted : public ::testing::TestWithParam<Interruption> {};

// Ctrl+C while a statement stalls on the server: the scratch database is dropped on a fresh
// connection and the program ends with 130 without waiting for the statement.
TEST_P(DbCheckInterrupted, DropsTheScratchDatabase) {
  const Interruption& i = GetParam();
  testsupport::Standin db;
  ASSERT_TRUE(db.start("fault statement-delay \"" + std::string(i.stalled) + "\" 60000\n"));
  CheckProcess check;
  ASSERT_TRUE(check.start({db.address()}, environmentFor(db)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool stalled = false;
  while (!stalled && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& batch : db.eventsOf("batch")) {
      stalled =
          stalled || testsupport::jsonField(batch, "text").find(i.stalled) != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(stalled) << check.output();
  ASSERT_TRUE(anyStateNamedAScratchDatabase(db));
  const auto open = scratchTransactions(db, check.output());
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.back() != "[]", i.transactionOpen) << open.back();

  check.signal(SIGINT);
  EXPECT_EQ(check.wait(20000), 130) << check.output();
  const auto lines = check.lines();
  ASSERT_GE(lines.size(), 3u) << check.output();
  EXPECT_EQ(lines[lines.size() - 3],
            "interrupted: dropping the scratch database on a fresh connection");
  EXPECT_EQ(lines[lines.size() - 2].rfind("PASS drop", 0), 0u) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), i.summary);
  EXPECT_FALSE(namesAScratchDatabase(db.lastState())) << db.lastState();
}

INSTANTIATE_TEST_SUITE_P(
    CtrlC, DbCheckInterrupted,
    ::testing::Values(Interruption{"DuringTheShrink", "SHRINKFILE",
                                   "6 of 6 checks passed; interrupted", false},
                      Interruption{"WhileTheTransactionIsHeld", "dm_tran_database_transactions",
                                   "15 of 15 checks passed; interrupted", true}),
    [](const auto& p) { return std::string(p.param.name); });

struct Start {
  const char* name;
  std::vector<std::string> arguments;
  bool withPassword;
  int exitCode;
  const char* shown;
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }

class DbCheckStart : public ::testing::TestWithParam<Start> {};

TEST_P(DbCheckStart, EndsWithItsMessageBeforeAnyConnection) {
  const Start& s = GetParam();
  std::vector<std::string> environment = {"ODBCSYSINI=" + testsupport::odbcSysIniDir()};
  if (s.withPassword) environment.push_back("KESTRUN_DATABASE_PASSWORD=x");
  const auto run = runCheck(s.arguments, environment);
  EXPECT_EQ(run.exitCode, s.exitCode) << run.output;
  EXPECT_NE(run.output.find(s.shown), std::string::npos) << run.output;
  EXPECT_TRUE(statuses(run.output).empty()) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, DbCheckStart,
    ::testing::Values(
        Start{"NoServer", {}, true, 2, "usage: kestrun-db-check SERVER"},
        Start{"TwoServers", {"127.0.0.1", "127.0.0.2"}, true, 2, "usage: kestrun-db-check SERVER"},
        Start{"AnEmptyServer", {""}, true, 2, "usage: kestrun-db-check SERVER"},
        Start{"AnOption", {"--verbose"}, true, 2, "usage: kestrun-db-check SERVER"},
        Start{"Help", {"--help"}, false, 0, "KESTRUN_DATABASE_PASSWORD"},
        Start{"NoPassword",
              {"127.0.0.1"},
              false,
              2,
              "no database password: set KESTRUN_DATABASE_PASSWORD"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
