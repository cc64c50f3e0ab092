// What holds a log, run batch by batch against a small catalog: the scenario's settings for
// it, transactions of connections (two contexts on one engine), and the silent-from fault.
#include <gtest/gtest.h>

#include <chrono>

#include "batch.h"
#include "readme_example.h"

namespace standin {
namespace {

// Runs SQL batches through an engine that works on a catalog parsed from scenario text, then
// checks the catalog's snapshot of the database. The fixture builds the scenario, then the
// catalog, then the engine. The holder and tool contexts share that one engine, so the holder's
// open transaction changes what the tool's cleanup can shrink. Parameterized cases cover which
// holder batches leave a transaction open and how the scenario's reuse-wait lines meet the
// cleanup. Other tests cover silent-from, reserved session ids and parser errors that start with
// the line number. The cleanup batch sets SIMPLE, shrinks the log with TRUNCATEONLY, then sets
// FULL again.
constexpr const char* kCleanupBatch =
    "USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    "MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    "TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH "
    "NO_WAIT;ALTER DATABASE MarovelDB SET RECOVERY FULL;";

// Log: 8000 pages, 6000 used, 300 active.
constexpr const char* kScenario = R"(
database Maroveldb recovery FULL
file MarovelDB data size 4000 used 3000
file MarovelDB_log log size 8000 used 6000 active 300
)";

// Reply sink that throws output away and never reports attention or a pause; silenced() returns
// the public flag, so a test can make a batch act as if another connection went silent.
class Sink : public ReplySink {
 public:
  void send(const Bytes&) override {}
  bool attentionArrived() override { return false; }
  bool pause(int) override { return false; }
  bool silenced() override { return silent; }
  // Set by a test before run(); when true, the batch stops before its next statement, which for a
  // fresh batch is its first.
  bool silent = false;
};

// Keeps each error's text up to its first colon, so an error starting "226:" gives "226"; text
// without a colon is kept whole because find returns npos.
std::vector<std::string> errorNumbers(const BatchOutcome& out) {
  std::vector<std::string> numbers;
  for (const std::string& e : out.errors) numbers.push_back(e.substr(0, e.find(':')));
  return numbers;
}

// One engine, a holder's connection (session 60, in Maroveldb) and the tool's (in master).
class StandinWhy : public ::testing::Test {
 protected:
  // The engine is built from the catalog and the scenario, so all three are replaced together, in
  // this order, whenever a test loads extra lines.
  void load(const std::string& extra) {
    auto parsed = parseScenario(kScenario + extra);
    ASSERT_TRUE(parsed.scenario) << parsed.error;
    scenario_ = std::make_unique<Scenario>(std::move(*parsed.scenario));
    catalog_ = std::make_unique<Catalog>(scenario_->databases);
    engine_ = std::make_unique<Engine>(*catalog_, *scenario_, u"TEST");
  }
  // Every test starts from the base scenario alone; tests that call load again get the base plus
  // their own lines.
  void SetUp() override { load(""); }
  // Each batch gets the current scenario's faults and the shared sink, so a fault loaded by a test
  // applies to every later run.
  BatchOutcome run(ExecContext& ctx, const std::string& batch) {
    return runBatch(*engine_, ctx, batch, scenario_->faults, sink_);
  }
  // Dereferences without a check, so the scenario must define this database. The cleanup names
  // MarovelDB and still acts on it, which shows the lookup ignores case.
  Database db() const { return *catalog_->snapshot("Maroveldb"); }
  // Uses the current time as the reference for the transaction's age; gives nullopt when no
  // transaction is open in the database.
  std::optional<OldestTransaction> oldest() const {
    return catalog_->oldestTransaction("Maroveldb", std::chrono::system_clock::now());
  }

  std::unique_ptr<Scenario> scenario_;
  std::unique_ptr<Catalog> catalog_;
  std::unique_ptr<Engine> engine_;
  Sink sink_;
  // The holder is session 60 and starts in Maroveldb; the tool starts in master, so the cleanup's
  // own USE statements move it into the database.
  ExecContext holder_{"Maroveldb", {60, "sa", "WEB01", "holder"}};
  ExecContext tool_{"master", {61, "sa", "NODE1", ""}};
};

struct HolderCase {
  const char* name;
  const char* holderBatch;
  std::vector<std::string> errors;
  bool openAfter;  // a transaction of session 60 is open in Maroveldb
};

// Lets gtest print only the case name in failure output instead of the struct's bytes.
void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

class StandinWhyTransactions : public StandinWhy,
                               public ::testing::WithParamInterface<HolderCase> {};

// The holder's batch, then the tool's cleanup: an open transaction keeps the whole used log
// and turns the reuse wait into ACTIVE_TRANSACTION; without one the log shrinks to its
// active part.
TEST_P(StandinWhyTransactions, AWriteInATransactionHoldsTheLogUntilItEnds) {
  // Reads the case once; the holder's batch runs first so the cleanup sees whatever transaction it
  // left open.
  const HolderCase& c = GetParam();
  BatchOutcome out = run(holder_, c.holderBatch);
  EXPECT_EQ(errorNumbers(out), c.errors);
  auto open = oldest();
  ASSERT_EQ(open.has_value(), c.openAfter);
  if (open) {
    EXPECT_EQ(open->session.sessionId, 60);
    EXPECT_EQ(open->session.program, "holder");
  }

  // The base log is 8000 pages with 6000 used and 300 active. An open transaction keeps all 6000,
  // so the shrink stops there; without one it reaches 300.
  EXPECT_TRUE(errorNumbers(run(tool_, kCleanupBatch)).empty());
  // Recovery is FULL again because the cleanup's last statements restore it after the SIMPLE step.
  EXPECT_EQ(db().recovery, Recovery::kFull);
  // files[1] is the log, since the scenario lists the data file first.
  EXPECT_EQ(db().files[1].size, c.openAfter ? 6000 : 300);
  EXPECT_EQ(db().reuseWait, c.openAfter ? ReuseWait::kActiveTransaction : ReuseWait::kNothing);
}

// Two BEGINs and one COMMIT leave one level open, while ROLLBACK closes every level. A # table or
// an unknown database (2702) writes nothing here. Each database statement inside a transaction
// fails with 226, but the earlier table write stays open. A CREATE TABLE with no columns fails
// with 102 and writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinWhyTransactions,
    ::testing::Values(
        HolderCase{"BeginWithoutAWriteOpensNothing", "BEGIN TRAN", {}, false},
        HolderCase{"AWriteOpensIt", "BEGIN TRAN; CREATE TABLE t (c int)", {}, true},
        HolderCase{"ANamedTransactionToo",
                   "begin transaction hold_it; create table [dbo].[t] (c int not null, d "
                   "nvarchar(20))",
                   {},
                   true},
        HolderCase{"ANestedCommitOnlyCountsDown",
                   "BEGIN TRAN; BEGIN TRANSACTION; CREATE TABLE t (c int); COMMIT",
                   {},
                   true},
        HolderCase{"CommitEndsIt", "BEGIN TRAN; CREATE TABLE t (c int); COMMIT TRAN", {}, false},
        HolderCase{"RollbackEndsEvenANestedOne",
                   "BEGIN TRAN; BEGIN TRAN; CREATE TABLE t (c int); ROLLBACK",
                   {},
                   false},
        HolderCase{"ATempTableIsWrittenInTempdb", "BEGIN TRAN; CREATE TABLE #t (c int)", {}, false},
        HolderCase{"AThreePartNameWritesInThatDatabase",
                   "USE master; BEGIN TRAN; CREATE TABLE Maroveldb.dbo.t (c int)",
                   {},
                   true},
        HolderCase{"AnUnknownDatabaseWritesNothing",
                   "BEGIN TRAN; CREATE TABLE nosuch.dbo.t (c int)",
                   {"2702"},
                   false},
        HolderCase{
            "CommitAndRollbackNeedABegin", "COMMIT; ROLLBACK TRANSACTION", {"3902", "3903"}, false},
        HolderCase{"NoDatabaseStatementsInATransaction",
                   "BEGIN TRAN; CREATE TABLE t (c int); ALTER DATABASE Maroveldb SET RECOVERY "
                   "SIMPLE; CREATE DATABASE x; DROP DATABASE Maroveldb",
                   {"226", "226", "226"},
                   true},
        HolderCase{"ACreateTableNeedsItsColumns", "BEGIN TRAN; CREATE TABLE t", {"102"}, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The reuse wait clears as soon as the transaction commits, but the file stays at 6000 pages until
// a later cleanup shrinks it to 300.
TEST_F(StandinWhy, TheEndOfTheHoldingTransactionLetsTheNextCleanupShrink) {
  run(holder_, "BEGIN TRAN; CREATE TABLE t (c int)");
  run(tool_, kCleanupBatch);
  ASSERT_EQ(db().reuseWait, ReuseWait::kActiveTransaction);

  run(holder_, "COMMIT");
  EXPECT_EQ(db().reuseWait, ReuseWait::kNothing);
  EXPECT_EQ(db().files[1].size, 6000) << "nothing shrinks on its own";
  run(tool_, kCleanupBatch);
  EXPECT_EQ(db().files[1].size, 300);
}

// Under SIMPLE the transaction's end is followed by a checkpoint that truncates.
TEST_F(StandinWhy, UnderSimpleTheEndOfTheTransactionTruncatesTheLog) {
  run(holder_, "BEGIN TRAN; CREATE TABLE t (c int)");
  run(tool_, "ALTER DATABASE Maroveldb SET RECOVERY SIMPLE");
  ASSERT_EQ(db().files[1].used, 6000);
  // Stands in for the connection closing. Because recovery is now SIMPLE, the checkpoint cuts used
  // from 6000 to the 300 active pages.
  catalog_->endTransaction(60);  // the connection's close
  EXPECT_EQ(db().files[1].used, 300);
  EXPECT_EQ(db().reuseWait, ReuseWait::kNothing);
}

struct ScenarioHold {
  const char* name;
  std::string lines;
  ReuseWait before, after;  // the reuse wait at start and after the cleanup
  std::int64_t logSize;     // after the cleanup
};

void PrintTo(const ScenarioHold& c, std::ostream* os) { *os << c.name; }

class StandinWhyScenarioHold : public StandinWhy,
                               public ::testing::WithParamInterface<ScenarioHold> {};

// Each case rebuilds the fixture with its lines and checks the reuse wait before and after the
// cleanup, and the log size the cleanup leaves.
TEST_P(StandinWhyScenarioHold, SetsTheReuseWaitAndTheCleanupMeetsIt) {
  const ScenarioHold& c = GetParam();
  load(c.lines);
  EXPECT_EQ(db().reuseWait, c.before);
  run(tool_, kCleanupBatch);
  EXPECT_EQ(db().reuseWait, c.after);
  EXPECT_EQ(db().files[1].size, c.logSize);
}

// A declared reuse wait shows at start whichever line comes first. After the cleanup, an open
// transaction replaces LOG_BACKUP but not REPLICATION, and either hold keeps 6000 pages.
// CHECKPOINT does not stop the shrink to 300. log-end-in-use truncates but keeps all 8000 pages.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinWhyScenarioHold,
    ::testing::Values(ScenarioHold{"AnOpenTransactionWaitsAsActiveTransaction",
                                   "open-transaction age 60\n", ReuseWait::kActiveTransaction,
                                   ReuseWait::kActiveTransaction, 6000},
                      ScenarioHold{"AGivenReuseWaitWinsInEitherOrder",
                                   "reuse-wait LOG_BACKUP\nopen-transaction\n",
                                   ReuseWait::kLogBackup, ReuseWait::kActiveTransaction, 6000},
                      ScenarioHold{"AGivenReuseWaitWinsAfterTheTransactionToo",
                                   "open-transaction\nreuse-wait replication\n",
                                   ReuseWait::kReplication, ReuseWait::kReplication, 6000},
                      ScenarioHold{"CheckpointIsNoHold", "reuse-wait CHECKPOINT\n",
                                   ReuseWait::kCheckpoint, ReuseWait::kCheckpoint, 300},
                      ScenarioHold{"LogEndInUseKeepsTheSizeButTruncates", "log-end-in-use\n",
                                   ReuseWait::kNothing, ReuseWait::kNothing, 8000}),
    [](const auto& p) { return std::string(p.param.name); });

// A session id named by an open-transaction line is reserved so that a new connection cannot take
// it; ids that are not named stay free.
TEST_F(StandinWhy, ConnectionsKeepClearOfTheScenariosSessionIds) {
  load("open-transaction session 51\n");
  EXPECT_TRUE(catalog_->sessionIdReserved(51));
  EXPECT_FALSE(catalog_->sessionIdReserved(52));
}

// The match ignores case: lowercase text stops at the DBCC statement. Two USEs and two ALTERs ran
// before it, hence 4. The trailing space before the semicolon is trimmed from silentAt.
TEST_F(StandinWhy, SilentFromStopsTheBatchAtTheMatchingStatement) {
  load("fault silent-from \"shrinkfile\"\n");
  BatchOutcome out = run(tool_, kCleanupBatch);
  EXPECT_EQ(out.end, BatchOutcome::End::kSilent);
  EXPECT_EQ(out.statementsRun, 4);
  EXPECT_EQ(out.silentAt, "DBCC SHRINKFILE (N'MarovelDB_log' , 11, TRUNCATEONLY)");
  EXPECT_EQ(batchEndName(out.end), "silent");
}

// The silence is seen before the first statement runs, so nothing ran, silentAt stays empty and
// recovery is still FULL because no ALTER was reached.
TEST_F(StandinWhy, AnotherConnectionsSilenceStopsABatchBeforeItsNextStatement) {
  sink_.silent = true;
  BatchOutcome out = run(tool_, kCleanupBatch);
  EXPECT_EQ(out.end, BatchOutcome::End::kSilent);
  EXPECT_EQ(out.statementsRun, 0);
  EXPECT_EQ(out.silentAt, "");
  EXPECT_EQ(db().recovery, Recovery::kFull);
}

// Without the open-only word the flag defaults to false; with it, the flag is set and the match
// text alone goes into silentFrom.
TEST(StandinWhyScenarioFile, SilentFromOpenOnlySilencesTheConnectionsOpenThenOnly) {
  auto all = parseScenario("fault silent-from SHRINKFILE\n");
  ASSERT_TRUE(all.scenario) << all.error;
  EXPECT_FALSE(all.scenario->faults.silentOpenOnly);
  auto openOnly = parseScenario("fault silent-from SHRINKFILE open-only\n");
  ASSERT_TRUE(openOnly.scenario) << openOnly.error;
  EXPECT_EQ(openOnly.scenario->faults.silentFrom, std::vector<std::string>{"SHRINKFILE"});
  EXPECT_TRUE(openOnly.scenario->faults.silentOpenOnly);
}

// The declared database sits at index 1 of the two parsed databases. Each lastBackup letter
// returns the time given by the matching backup line.
TEST(StandinWhyScenarioFile, TheReadmeExampleMeansWhatItSays) {
  const std::string text = testsupport::readmeExample(KLT_STANDIN_README, "why-scenario");
  auto r = parseScenario(text);
  ASSERT_TRUE(r.scenario) << r.error << "\n" << text;
  EXPECT_TRUE(r.scenario->oldServer);
  ASSERT_EQ(r.scenario->databases.size(), 2u);
  const Database& d = r.scenario->databases[1];
  EXPECT_EQ(d.reuseWait, ReuseWait::kLogBackup);
  EXPECT_EQ(d.logEndInUse, 1);
  ASSERT_EQ(d.openTransactions.size(), 1u);
  EXPECT_EQ(d.openTransactions[0].session.sessionId, 57);
  EXPECT_EQ(d.openTransactions[0].session.program, "w3wp.exe");
  EXPECT_EQ(d.openTransactions[0].ageSeconds, 3600);
  Catalog catalog(r.scenario->databases);
  EXPECT_EQ(catalog.lastBackup("Maroveldb", 'L'), "2026-03-01 02:00:00");
  EXPECT_EQ(catalog.lastBackup("Maroveldb", 'D'), "2026-02-28 00:00:00");
}

TEST(StandinWhyScenarioFile, SettingsAreReadAndBadOnesNameTheLine) {
  // Of two log-backup lines, lastBackup returns the later one. A T separator is printed back as a
  // space, and a date with no time gets midnight. The file's database is found by "d" and "D"
  // alike, and a letter with no backup line gives nullopt.
  auto r = parseScenario(
      "old-server\ndatabase D\nfile d data size 10\nreuse-wait log_backup\nlog-end-in-use 2\n"
      "open-transaction session 77 login u host \"H 1\" program p age 5\n"
      "log-backup \"2024-02-29 23:59:58\"\nlog-backup 2024-03-01T00:00:01\nfull-backup 1753-01-01\n"
      "fault silent-from \"x y\"\n");
  ASSERT_TRUE(r.scenario) << r.error;
  EXPECT_TRUE(r.scenario->oldServer);
  EXPECT_EQ(r.scenario->faults.silentFrom, std::vector<std::string>{"x y"});
  const Database& d = r.scenario->databases[1];
  EXPECT_EQ(d.reuseWait, ReuseWait::kLogBackup);
  EXPECT_EQ(d.logEndInUse, 2);
  ASSERT_EQ(d.openTransactions.size(), 1u);
  EXPECT_EQ(d.openTransactions[0].session.sessionId, 77);
  EXPECT_EQ(d.openTransactions[0].session.host, "H 1");
  EXPECT_EQ(d.openTransactions[0].ageSeconds, 5);
  Catalog catalog(r.scenario->databases);
  EXPECT_EQ(catalog.lastBackup("d", 'L'), "2024-03-01 00:00:01");
  EXPECT_EQ(catalog.lastBackup("D", 'D'), "1753-01-01 00:00:00");
  EXPECT_EQ(catalog.lastBackup("D", 'I'), std::nullopt);

  struct Case {
    const char* text;
    const char* error;
  };
  // The date cases reject a February 29 in a non-leap year, hour 24, a year before the lowest one
  // accepted, and a month without its leading zero.
  for (const Case& c : std::vector<Case>{
           {"reuse-wait NOTHING", "line 1: reuse-wait before any database"},
           {"database d\nreuse-wait WAITING", "line 2: unknown reuse wait 'WAITING'"},
           {"database d\nreuse-wait NOTHING CHECKPOINT", "line 2: unexpected text after"},
           {"database d\nlog-end-in-use 0", "line 2: expected a number from 1"},
           {"database d\nopen-transaction session 0", "line 2: expected a number from 1 to 32767"},
           {"database d\nopen-transaction pid 3", "line 2: unknown open-transaction option 'pid'"},
           {"database d\nopen-transaction age", "line 2: missing age in seconds"},
           {"database d\nlog-backup 2023-02-29", "line 2: expected a date"},
           {"database d\nlog-backup \"2024-01-01 24:00:00\"", "line 2: expected a date"},
           {"database d\nfull-backup 1752-12-31", "line 2: expected a date"},
           {"database d\nfull-backup 2024-1-01", "line 2: expected a date"},
           {"database d\nfull-backup", "line 2: missing date"},
           {"old-server yes", "line 1: old-server takes nothing"},
           {"fault silent-from", "line 1: missing text to match"},
           {"fault silent-from x sometimes", "line 1: unknown silent-from option 'sometimes'"},
           {"fault silent-from x open-only y", "line 1: unexpected text after the fault"},
       }) {
    auto bad = parseScenario(c.text);
    EXPECT_FALSE(bad.scenario) << c.text;
    // rfind from position 0 finds the text only at the start, so this checks that the error begins
    // with the expected line number and message.
    EXPECT_EQ(bad.error.rfind(c.error, 0), 0u) << c.text << " -> " << bad.error;
  }
}

}  // namespace
}  // namespace standin
