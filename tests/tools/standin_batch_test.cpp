// The T-SQL subset run batch by batch against a small catalog: what each batch does to the
// recovery model and the files, which errors it reports and where it stops.
#include <gtest/gtest.h>

#include <string>

#include "batch.h"
#include "expected_lines.h"
#include "sql_lexer.h"

namespace standin {
namespace {

// Held as a std::string so cases and fixtures can pass it wherever a batch string is taken.
const std::string kCleanupBatch(expected::kCleanupBatch);

// Log: 8000 pages, 6000 used, 300 active. Data: 4000 pages, 3000 used.
constexpr const char* kScenario = R"(
database Maroveldb recovery FULL
file MarovelDB data size 4000 used 3000
file MarovelDB_log log size 8000 used 6000 active 300
)";

// A ReplySink that stores every token sent and lets each test choose the attention answers. pause
// records each requested delay and returns attentionDuringPause. As the delay tests show, the
// engine treats a true answer as attention arriving during the stall.
class Sink : public ReplySink {
 public:
  void send(const Bytes& tokens) override {
    bytes.insert(bytes.end(), tokens.begin(), tokens.end());
  }
  bool attentionArrived() override { return attention; }
  bool pause(int ms) override {
    pauses.push_back(ms);
    return attentionDuringPause;
  }
  Bytes bytes;
  bool attention = false;
  std::vector<int> pauses;
  bool attentionDuringPause = false;
};

// One batch run against kScenario plus its fault lines. It gives the expected end, the count of
// statements run, the error numbers and Maroveldb's final recovery model and file sizes in pages.
struct BatchCase {
  const char* name;
  std::string faults;  // extra scenario lines
  std::string batch;
  // kAborted stops after the failing statement, while kCompleted runs the rest even after errors.
  // An unknown USE target (911) aborts, but an unknown file (8985) or a syntax error (102) fails
  // only its own statement. RAISERROR of class 10 is only a message, class 19 without WITH LOG
  // gives 2754 instead, and class 20 WITH LOG is fatal. THROW always aborts, and a number below
  // 50000 is refused with 35100.
  BatchOutcome::End end;
  // The count includes a statement that failed or ended the batch: THROW after one ALTER gives 2.
  // A statement stopped before it starts, by attention or disconnect, is not counted.
  int statementsRun;
  // Listed in statement order. In the ModifyFile case, 5039 is the 62 MB request (7936 pages,
  // below the current 8000), 5041 the unknown file, 5011 the unknown database and 5040 the 3 TB
  // size.
  std::vector<std::string> errorNumbers;  // leading number of each error, in order
  const char* recovery;
  // Pages are 8 KB. SHRINKFILE (2, 20) asks for 20 MB, which is 2560 pages, above the 300 used, so
  // the log stops at 2560; TRUNCATEONLY ignores the target and leaves 300. MODIFY FILE 100MB gives
  // 12800 pages, 1GB gives 131072 and 32008 KB gives 4001.
  std::int64_t logSize, logUsed, dataSize;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class StandinBatches : public ::testing::TestWithParam<BatchCase> {};

TEST_P(StandinBatches, LeaveTheExpectedStateAndErrors) {
  const BatchCase& c = GetParam();
  // Fault lines are appended to the base scenario, so they are parsed after its database and file
  // lines.
  auto parsed = parseScenario(std::string(kScenario) + c.faults);
  ASSERT_TRUE(parsed.scenario) << parsed.error;
  Scenario scenario = *parsed.scenario;
  Catalog catalog(scenario.databases);
  Engine engine(catalog, scenario, u"TEST");
  ExecContext ctx{"master"};
  Sink sink;

  // A switch to SIMPLE drops log used to its 300 active pages, and switching back to FULL or
  // BULK_LOGGED does not restore it, as the SyntaxErrors and Raiserror cases show.
  BatchOutcome out = runBatch(engine, ctx, c.batch, scenario.faults, sink);

  EXPECT_EQ(out.end, c.end);
  EXPECT_EQ(out.statementsRun, c.statementsRun);
  std::vector<std::string> numbers;
  // Each error string begins with its number and a colon, and only that number is compared.
  for (const std::string& e : out.errors) numbers.push_back(e.substr(0, e.find(':')));
  EXPECT_EQ(numbers, c.errorNumbers);
  // The lookup uses a lower-case name although the scenario spells it Maroveldb, so names match
  // regardless of case.
  auto db = catalog.snapshot("maroveldb");
  ASSERT_TRUE(db);
  EXPECT_EQ(recoveryName(db->recovery), c.recovery);
  // files[0] is the data file and files[1] the log, the order parseScenario gives data and log
  // files.
  EXPECT_EQ(db->files[0].size, c.dataSize);
  EXPECT_EQ(db->files[1].size, c.logSize);
  EXPECT_EQ(db->files[1].used, c.logUsed);
}

// Every case starts from a log of 8000 pages with 6000 used and 300 active, and a data file of
// 4000. kCleanupBatch runs 8 statements and ends in FULL with the log at 300. A fault on its
// SHRINKFILE shows that statement is the fifth: an abort stops after 5, and a disconnect before it
// leaves 4, both already in SIMPLE. Severity 16 fails only the statement, 16 with abort or 17
// aborts, and 20 ends the connection. With an availability group, four recovery changes fail with
// 1468, so the log shrinks only to its 6000 used pages.
INSTANTIATE_TEST_SUITE_P(
    Subset, StandinBatches,
    ::testing::Values(
        BatchCase{"CleanupShrinksTheLogToItsActivePartAndEndsFull",
                  "",
                  kCleanupBatch,
                  BatchOutcome::End::kCompleted,
                  8,
                  {},
                  "FULL",
                  300,
                  300,
                  4000},
        BatchCase{"StatementDelayWithoutAttentionOnlyStalls",
                  "fault statement-delay \"SHRINKFILE\" 5\n",
                  kCleanupBatch,
                  BatchOutcome::End::kCompleted,
                  8,
                  {},
                  "FULL",
                  300,
                  300,
                  4000},
        BatchCase{"ShrinkUnderFullKeepsTheInactiveLog",
                  "",
                  "use maroveldb; dbcc shrinkfile (MarovelDB_log, TRUNCATEONLY)",
                  BatchOutcome::End::kCompleted,
                  2,
                  {},
                  "FULL",
                  6000,
                  6000,
                  4000},
        BatchCase{"TargetIsAFloorWithoutTruncateOnly",
                  "",
                  "USE Maroveldb; ALTER DATABASE [maroveldb] SET RECOVERY SIMPLE; "
                  "DBCC SHRINKFILE (2, 20)",
                  BatchOutcome::End::kCompleted,
                  3,
                  {},
                  "SIMPLE",
                  2560,
                  300,
                  4000},
        BatchCase{"TargetIsIgnoredWithTruncateOnly",
                  "",
                  "USE Maroveldb; ALTER DATABASE Maroveldb SET RECOVERY SIMPLE; "
                  "DBCC SHRINKFILE (N'MarovelDB_log', 20, TRUNCATEONLY)",
                  BatchOutcome::End::kCompleted,
                  3,
                  {},
                  "SIMPLE",
                  300,
                  300,
                  4000},
        BatchCase{"DataFileShrinksToItsUsedPages",
                  "",
                  "USE Maroveldb; DBCC SHRINKFILE (1, NOTRUNCATE)",
                  BatchOutcome::End::kCompleted,
                  2,
                  {},
                  "FULL",
                  8000,
                  6000,
                  3000},
        BatchCase{"UnknownFileFailsOnlyItsStatement",
                  "",
                  "USE Maroveldb; DBCC SHRINKFILE (N'nosuch_log', TRUNCATEONLY); "
                  "ALTER DATABASE Maroveldb SET RECOVERY BULK_LOGGED",
                  BatchOutcome::End::kCompleted,
                  3,
                  {"8985"},
                  "BULK_LOGGED",
                  8000,
                  6000,
                  4000},
        BatchCase{"UnknownDatabaseInUseStopsTheBatch",
                  "",
                  "USE nosuch; ALTER DATABASE Maroveldb SET RECOVERY SIMPLE",
                  BatchOutcome::End::kAborted,
                  1,
                  {"911"},
                  "FULL",
                  8000,
                  6000,
                  4000},
        BatchCase{"SyntaxErrorsDoNotStopTheBatch",
                  "",
                  "print 'x'; ALTER DATABASE Maroveldb SET RECOVERY; select * from sysfilez; "
                  "ALTER DATABASE Maroveldb SET RECOVERY SIMPLE",
                  BatchOutcome::End::kCompleted,
                  4,
                  {"102", "102", "208"},
                  "SIMPLE",
                  8000,
                  300,
                  4000},
        BatchCase{"AvailabilityGroupRefusesRecoveryChanges",
                  "fault availability-group\n",
                  kCleanupBatch,
                  BatchOutcome::End::kCompleted,
                  8,
                  {"1468", "1468", "1468", "1468"},
                  "FULL",
                  6000,
                  6000,
                  4000},
        BatchCase{"InjectedErrorFailsOneStatement",
                  "fault statement-error \"shrinkfile\" 9002 16\n",
                  kCleanupBatch,
                  BatchOutcome::End::kCompleted,
                  8,
                  {"9002"},
                  "FULL",
                  8000,
                  300,
                  4000},
        BatchCase{"InjectedErrorCanAbortTheBatch",
                  "fault statement-error \"SHRINKFILE\" 9002 16 abort\n",
                  kCleanupBatch,
                  BatchOutcome::End::kAborted,
                  5,
                  {"9002"},
                  "SIMPLE",
                  8000,
                  300,
                  4000},
        BatchCase{"SevereErrorStopsTheBatch",
                  "fault statement-error \"SHRINKFILE\" 9002 17\n",
                  kCleanupBatch,
                  BatchOutcome::End::kAborted,
                  5,
                  {"9002"},
                  "SIMPLE",
                  8000,
                  300,
                  4000},
        BatchCase{"FatalErrorEndsTheConnection",
                  "fault statement-error \"SHRINKFILE\" 9002 20\n",
                  kCleanupBatch,
                  BatchOutcome::End::kFatal,
                  5,
                  {"9002"},
                  "SIMPLE",
                  8000,
                  300,
                  4000},
        BatchCase{"DisconnectFaultStopsBeforeTheStatement",
                  "fault disconnect \"SHRINKFILE\"\n",
                  kCleanupBatch,
                  BatchOutcome::End::kDisconnect,
                  4,
                  {},
                  "SIMPLE",
                  8000,
                  300,
                  4000},
        BatchCase{"ModifyFileGrowsTheLogByFreePages",
                  "",
                  "ALTER DATABASE [Maroveldb] MODIFY FILE (NAME = N'MarovelDB_log', SIZE = 100MB)",
                  BatchOutcome::End::kCompleted,
                  1,
                  {},
                  "FULL",
                  12800,
                  6000,
                  4000},
        BatchCase{"ModifyFileSizeInGigabytesAndKilobytes",
                  "",
                  "ALTER DATABASE Maroveldb MODIFY FILE (NAME = MarovelDB, SIZE = 32008 KB); "
                  "ALTER DATABASE Maroveldb MODIFY FILE (SIZE = 1GB, NAME = 'marovelDB_LOG')",
                  BatchOutcome::End::kCompleted,
                  2,
                  {},
                  "FULL",
                  131072,
                  6000,
                  4001},
        BatchCase{"ModifyFileNeverShrinksAndNeedsAKnownFileAndDatabase",
                  "",
                  "ALTER DATABASE Maroveldb MODIFY FILE (NAME = N'MarovelDB_log', SIZE = 62MB); "
                  "ALTER DATABASE Maroveldb MODIFY FILE (NAME = N'nosuch_log', SIZE = 100MB); "
                  "ALTER DATABASE nosuch MODIFY FILE (NAME = N'MarovelDB_log', SIZE = 100MB); "
                  "ALTER DATABASE Maroveldb MODIFY FILE (NAME = N'MarovelDB_log', SIZE = 3TB)",
                  BatchOutcome::End::kCompleted,
                  4,
                  {"5039", "5041", "5011", "5040"},
                  "FULL",
                  8000,
                  6000,
                  4000},
        BatchCase{"RaiserrorFailsOnlyItsStatement",
                  "",
                  "ALTER DATABASE Maroveldb SET RECOVERY SIMPLE; RAISERROR(N'on purpose', 16, 1); "
                  "ALTER DATABASE Maroveldb SET RECOVERY BULK_LOGGED",
                  BatchOutcome::End::kCompleted,
                  3,
                  {"50000"},
                  "BULK_LOGGED",
                  8000,
                  300,
                  4000},
        BatchCase{"RaiserrorOfClassTenIsOnlyAMessage",
                  "",
                  "RAISERROR('a note', 10, 1) WITH NOWAIT; ALTER DATABASE Maroveldb SET RECOVERY "
                  "SIMPLE",
                  BatchOutcome::End::kCompleted,
                  2,
                  {},
                  "SIMPLE",
                  8000,
                  300,
                  4000},
        BatchCase{"RaiserrorAboveEighteenNeedsWithLog",
                  "",
                  "RAISERROR('x', 19, 1); ALTER DATABASE Maroveldb SET RECOVERY SIMPLE",
                  BatchOutcome::End::kCompleted,
                  2,
                  {"2754"},
                  "SIMPLE",
                  8000,
                  300,
                  4000},
        BatchCase{"RaiserrorOfClassTwentyWithLogEndsTheConnection",
                  "",
                  "RAISERROR('x', 20, 1) WITH LOG; ALTER DATABASE Maroveldb SET RECOVERY SIMPLE",
                  BatchOutcome::End::kFatal,
                  1,
                  {"50000"},
                  "FULL",
                  8000,
                  6000,
                  4000},
        BatchCase{"ThrowEndsTheBatch",
                  "",
                  "ALTER DATABASE Maroveldb SET RECOVERY SIMPLE; THROW 50001, N'stop here', 1; "
                  "ALTER DATABASE Maroveldb SET RECOVERY FULL",
                  BatchOutcome::End::kAborted,
                  2,
                  {"50001"},
                  "SIMPLE",
                  8000,
                  300,
                  4000},
        BatchCase{"ThrowBelowFiftyThousandIsRefusedAndEndsTheBatch",
                  "",
                  "THROW 100, 'x', 1; ALTER DATABASE Maroveldb SET RECOVERY SIMPLE",
                  BatchOutcome::End::kAborted,
                  1,
                  {"35100"},
                  "FULL",
                  8000,
                  6000,
                  4000}),
    [](const auto& p) { return std::string(p.param.name); });

class StandinBatchReply : public ::testing::Test {
 protected:
  // Every call goes through the fixture's engine and catalog, so state carries over between calls
  // in one test. Faults are read from scenario_ at each call.
  BatchOutcome run(const std::string& batch) {
    return runBatch(engine_, ctx_, batch, scenario_.faults, sink_);
  }
  // Members are built in declaration order: catalog_ from scenario_'s databases, then engine_ from
  // both. Reordering them would build from unset members.
  Scenario scenario_ = *parseScenario(kScenario).scenario;
  Catalog catalog_{scenario_.databases};
  Engine engine_{catalog_, scenario_, u"TEST"};
  ExecContext ctx_{"Maroveldb"};
  Sink sink_;
};

TEST_F(StandinBatchReply, StatementsAreJoinedByTheMoreBitAndTheLastDoneEndsIt) {
  // The second ALTER names an unknown database and fails.
  run("ALTER DATABASE Maroveldb SET RECOVERY FULL;ALTER DATABASE x SET RECOVERY FULL");
  // ALTER returns nothing but its DONE; the failed one adds ERROR 5011 and 5069 before its own.
  const Bytes& b = sink_.bytes;
  // Each DONE token is 13 bytes, so two statements need at least 26. The status after the token
  // byte is a little-endian 16-bit field.
  ASSERT_GE(b.size(), 26u);
  EXPECT_EQ(b[0], tds::kDone);
  EXPECT_EQ(b[1] | (b[2] << 8), tds::kDoneMore);
  // The final DONE starts 13 bytes before the end. The first DONE carries the more bit and the
  // last carries the error bit of the failed ALTER.
  std::size_t last = b.size() - 13;
  EXPECT_EQ(b[last], tds::kDone);
  EXPECT_EQ(b[last + 1] | (b[last + 2] << 8), tds::kDoneError);
}

TEST_F(StandinBatchReply, AttentionBeforeAStatementEndsTheReplyWithAnAcknowledgement) {
  // attentionArrived answers true before the first statement, so nothing runs: the reply is a
  // single DONE token and recovery stays FULL.
  sink_.attention = true;
  BatchOutcome out = run("ALTER DATABASE Maroveldb SET RECOVERY SIMPLE");
  EXPECT_EQ(out.end, BatchOutcome::End::kAttention);
  EXPECT_EQ(out.statementsRun, 0);
  EXPECT_EQ(sink_.bytes, (Bytes{tds::kDone, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(catalog_.snapshot("Maroveldb")->recovery, Recovery::kFull);
}

// A slow shrink: the batch stalls before the matching statement, and a client that gives
// up (query timeout) cancels it there, after the switch to SIMPLE.
TEST_F(StandinBatchReply, AStatementDelayStallsThereAndAttentionDuringItStopsTheBatch) {
  // The reassignment after construction takes effect because run passes scenario_.faults at each
  // call. The fault text is lower case here and still matches SHRINKFILE.
  scenario_ =
      *parseScenario(std::string(kScenario) + "fault statement-delay \"shrinkfile\" 45000\n")
           .scenario;
  sink_.attentionDuringPause = true;
  BatchOutcome out = run(kCleanupBatch);
  EXPECT_EQ(out.end, BatchOutcome::End::kAttention);
  EXPECT_EQ(out.statementsRun, 4);
  // Exactly one pause was asked for, the fault's 45000 ms, and the batch ended there. 4 statements
  // ran, including the switch to SIMPLE, and the shrink never ran.
  EXPECT_EQ(sink_.pauses, std::vector<int>{45000});
  EXPECT_EQ(catalog_.snapshot("Maroveldb")->recovery, Recovery::kSimple);
}

struct CatalogCase {
  const char* name;
  const char* currentDatabase;
  std::string batch;
  std::vector<std::string> errorNumbers;
  std::vector<std::string> databases;  // what remains, in id order
};

void PrintTo(const CatalogCase& c, std::ostream* os) { *os << c.name; }

class StandinCatalogBatches : public ::testing::TestWithParam<CatalogCase> {};

TEST_P(StandinCatalogBatches, CreateAndDropChangeTheDatabases) {
  const CatalogCase& c = GetParam();
  Scenario scenario = *parseScenario(kScenario).scenario;
  Catalog catalog(scenario.databases);
  Engine engine(catalog, scenario, u"TEST");
  ExecContext ctx{c.currentDatabase};
  Sink sink;

  BatchOutcome out = runBatch(engine, ctx, c.batch, scenario.faults, sink);

  // Every catalog case completes, because these errors fail single statements only.
  EXPECT_EQ(out.end, BatchOutcome::End::kCompleted);
  std::vector<std::string> numbers;
  for (const std::string& e : out.errors) numbers.push_back(e.substr(0, e.find(':')));
  EXPECT_EQ(numbers, c.errorNumbers);
  std::vector<std::string> names;
  // all() lists databases in id order with master first, so a created database appears last.
  for (const Database& db : catalog.all()) names.push_back(db.name);
  EXPECT_EQ(names, c.databases);
}

// Names match regardless of case and brackets, so DROP DATABASE [A] removes a. The current
// database cannot be dropped (3702) until USE master moves away, and master is refused (3708) even
// from another database. An existing name gives 1801, and an unknown one gives 3701 unless IF
// EXISTS is given.
INSTANTIATE_TEST_SUITE_P(
    Subset, StandinCatalogBatches,
    ::testing::Values(
        CatalogCase{"CreateAddsADatabase",
                    "master",
                    "CREATE DATABASE [kestrun_check_1]",
                    {},
                    {"master", "Maroveldb", "kestrun_check_1"}},
        CatalogCase{"CreateOfAnExistingNameFails",
                    "master",
                    "CREATE DATABASE maroveldb",
                    {"1801"},
                    {"master", "Maroveldb"}},
        CatalogCase{"DropRemovesOneAndNotTheOthers",
                    "master",
                    "CREATE DATABASE a; CREATE DATABASE b; DROP DATABASE [A]",
                    {},
                    {"master", "Maroveldb", "b"}},
        CatalogCase{"DropOfAnUnknownDatabaseFailsUnlessIfExists",
                    "master",
                    "DROP DATABASE nosuch; DROP DATABASE IF EXISTS nosuch",
                    {"3701"},
                    {"master", "Maroveldb"}},
        CatalogCase{"MasterCannotBeDropped",
                    "Maroveldb",
                    "DROP DATABASE master",
                    {"3708"},
                    {"master", "Maroveldb"}},
        CatalogCase{"TheCurrentDatabaseCannotBeDropped",
                    "master",
                    "USE Maroveldb; DROP DATABASE Maroveldb; USE master; DROP DATABASE Maroveldb",
                    {"3702"},
                    {"master"}},
        CatalogCase{"SingleUserThenDrop",
                    "master",
                    "ALTER DATABASE [Maroveldb] SET SINGLE_USER WITH ROLLBACK IMMEDIATE;"
                    "DROP DATABASE [Maroveldb];",
                    {},
                    {"master"}}),
    [](const auto& p) { return std::string(p.param.name); });

// As SQL Server 2016 and later make it from model: 8 MB data file <name>, 8 MB log
// <name>_log, here in FULL recovery.
TEST(StandinCatalog, ANewDatabaseHasADataFileAndALogNamedAfterIt) {
  Catalog catalog(parseScenario(kScenario).scenario->databases);
  // newDatabase builds the default layout described above, and createDatabase adds it to the
  // catalog.
  ASSERT_TRUE(catalog.createDatabase(newDatabase("Scratch")));
  auto db = catalog.snapshot("scratch");
  ASSERT_TRUE(db);
  EXPECT_EQ(db->id, 6);
  EXPECT_EQ(db->recovery, Recovery::kFull);
  ASSERT_EQ(db->files.size(), 2u);
  EXPECT_EQ(db->files[0].name, "Scratch");
  EXPECT_FALSE(db->files[0].isLog);
  EXPECT_EQ(db->files[0].fileId, 1);
  // 8 MB in 8 KB pages is 1024 pages for each file.
  EXPECT_EQ(db->files[0].size, 1024);
  EXPECT_EQ(db->files[1].name, "Scratch_log");
  EXPECT_TRUE(db->files[1].isLog);
  EXPECT_EQ(db->files[1].fileId, 2);
  EXPECT_EQ(db->files[1].size, 1024);
  EXPECT_LT(db->files[1].active, db->files[1].size);
}

TEST(StandinStatementSplitting, SemicolonsInsideQuotesNamesAndCommentsDoNotSplit) {
  struct Case {
    const char* batch;
    std::vector<std::string> statements;
  };
  // Empty statements between semicolons are dropped and each statement is trimmed. Quotes with ''
  // escapes, brackets with ]] escapes and comments hide semicolons, and a line comment ends at its
  // newline. An unterminated quote runs to the end of the batch as one statement.
  for (const Case& c : std::vector<Case>{
           {"a;b;", {"a", "b"}},
           {"  ; ;a  ;", {"a"}},
           {"select 'x;y'; b", {"select 'x;y'", "b"}},
           {"use [we;ird]]name]; b", {"use [we;ird]]name]", "b"}},
           {"a -- c;d\n; b /* ; */", {"a -- c;d", "b /* ; */"}},
           {"select 'it''s;'; x", {"select 'it''s;'", "x"}},
           {"select 'open; b", {"select 'open; b"}},
       }) {
    EXPECT_EQ(sql::splitStatements(c.batch), c.statements) << c.batch;
  }
}

TEST(StandinScenarioFile, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"file x data size 1", "line 1: file before any database"},
           {"database d\nfile x data size 10 used 11", "line 2: used pages exceed the file size"},
           {"database d\nfile x log size 10 used 5 active 6", "line 2: active pages exceed"},
           {"database d\ndatabase D", "line 2: database 'D' twice"},
           {"fault statement-error \"x\" 50000 9", "line 1: expected a number from 11 to 25"},
           {"password \"open", "line 1: unterminated quoted text"},
           {"\n\nfault sometimes", "line 3: unknown fault 'sometimes'"},
       }) {
    auto r = parseScenario(c.text);
    EXPECT_FALSE(r.scenario) << c.text;
    // rfind at position 0 only tests that the error starts with the expected text, so a case may
    // give just its beginning, such as 'active pages exceed'.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
  }
}

// Master is inserted ahead of the scenario's database, and the files are reordered with data
// first. d1 and d2 get ids 1 and 3 and the log l gets 2, although l was listed first.
TEST(StandinScenarioFile, MasterIsAddedAndFileIdsFollowSqlServer) {
  auto r = parseScenario(
      "password \"a b\"\ndatabase D recovery simple\nfile l log size 10\nfile d1 data size 10\n"
      "file d2 data size 10\n");
  ASSERT_TRUE(r.scenario) << r.error;
  // Quoted text keeps its inner space.
  EXPECT_EQ(r.scenario->password, "a b");
  ASSERT_EQ(r.scenario->databases.size(), 2u);
  EXPECT_EQ(r.scenario->databases[0].name, "master");
  const Database& d = r.scenario->databases[1];
  EXPECT_EQ(d.recovery, Recovery::kSimple);
  ASSERT_EQ(d.files.size(), 3u);
  EXPECT_EQ(d.files[0].name, "d1");
  EXPECT_EQ(d.files[0].fileId, 1);
  EXPECT_EQ(d.files[1].fileId, 3);
  EXPECT_EQ(d.files[2].name, "l");
  EXPECT_EQ(d.files[2].fileId, 2);
}

}  // namespace
}  // namespace standin
