// The diagnostic queries a tool runs when a log stays large, against the stand-in through
// unixODBC and the FreeTDS driver: what holds the log (sys.databases), the oldest open
// transaction, the last log backup, the shrink's 9008, a server without sys views, and the
// exact login failures.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <regex>
#include <string>

#include "odbc_client.h"
#include "standin.h"
#include "tsql_client.h"

namespace {

using standintest::OdbcConnection;
using standintest::Step;
using testsupport::jsonField;
using testsupport::jsonPath;

// The sys.databases query a tool runs to learn the recovery model and what keeps the log from
// being reused; the database name goes straight into the N'...' literal.
std::string stateQuery(const std::string& db) {
  return "select recovery_model_desc, log_reuse_wait_desc from sys.databases where name = N'" + db +
         "'";
}

// Picks the oldest transaction in the database by joining database transactions to their sessions
// and ordering by begin time. A transaction with no begin time, one that has written nothing yet,
// is filtered out. Style 120 renders begin_time as "yyyy-mm-dd hh:mi:ss", the form localSeconds
// parses.
std::string oldestTransactionQuery(const std::string& db) {
  return "select top 1 s.session_id, s.login_name, s.host_name, s.program_name, "
         "convert(nvarchar(19), t.database_transaction_begin_time, 120) as begin_time, "
         "datediff(second, t.database_transaction_begin_time, getdate()) as age_seconds from "
         "sys.dm_tran_database_transactions t join sys.dm_tran_session_transactions st on "
         "st.transaction_id = t.transaction_id join sys.dm_exec_sessions s on s.session_id = "
         "st.session_id where t.database_id = db_id(N'" +
         db +
         "') and t.database_transaction_begin_time is not null order by "
         "t.database_transaction_begin_time";
}

// The latest log backup (type 'L') from the backup history; max over no rows still yields one NULL
// row, which the client reports as "<NULL>".
std::string lastLogBackupQuery(const std::string& db) {
  return "select convert(nvarchar(19), max(backup_finish_date), 120) as last_log_backup from "
         "msdb.dbo.backupset where database_name = N'" +
         db + "' and type = 'L'";
}

// Switches to SIMPLE, shrinks the log to 11 MB with TRUNCATEONLY and returns to FULL, eight
// statements in all.
constexpr const char* kCleanupBatch =
    "USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    "MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    "TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH "
    "NO_WAIT;ALTER DATABASE MarovelDB SET RECOVERY FULL;";
// Answers two rows, the data file then the log; logSize reads the log's size from the second row.
constexpr const char* kReportQuery = "select * from [Maroveldb].[dbo].[sysfiles]";

// A 1 GB log of which 1408 pages (11 MB) are active.
constexpr const char* kDatabase = R"(
database Maroveldb recovery FULL
file MarovelDB data size 1280 used 1200
file MarovelDB_log log size 131072 used 130000 active 1408
)";

// The one result of a query that must succeed.
Step single(OdbcConnection& c, const std::string& query) {
  // Run without a timeout argument, so the connection's default applies.
  std::vector<Step> steps = c.run(query);
  // EXPECT rather than ASSERT because the helper returns a value; on no steps it returns an empty
  // Step, so the caller's own checks fail on it.
  EXPECT_EQ(steps.size(), 1u) << query;
  if (steps.empty()) return {};
  EXPECT_TRUE(SQL_SUCCEEDED(steps[0].rc)) << query;
  return steps[0];
}

std::vector<std::string> stateRow(OdbcConnection& c, const std::string& db = "Maroveldb") {
  Step s = single(c, stateQuery(db));
  // An empty vector when the query does not give exactly one row, so a missing or duplicated
  // database shows up in the caller's comparison.
  return s.rows.size() == 1 ? s.rows[0] : std::vector<std::string>{};
}

std::string logSize(OdbcConnection& c) {
  Step s = single(c, kReportQuery);
  // Column 2 of the second row is the log's size in pages; "" when the report does not have
  // exactly two rows.
  return s.rows.size() == 2 ? s.rows[1][2] : "";
}

// A batch that must not fail anywhere (it may return nothing at all: SQL_NO_DATA).
void execute(OdbcConnection& c, const std::string& batch) {
  // Only SQL_ERROR counts as failure, so SQL_SUCCESS_WITH_INFO and SQL_NO_DATA from statements
  // without rows pass.
  for (const Step& s : c.run(batch)) EXPECT_NE(s.rc, SQL_ERROR) << batch;
}

void cleanup(OdbcConnection& c) { execute(c, kCleanupBatch); }

// The server's text of a diagnostic, without the driver's "[FreeTDS][SQL Server]".
std::string serverText(const standintest::Diagnostic& d) {
  // Cutting after "[SQL Server]" leaves the server's own text; a diagnostic without that prefix
  // comes back whole.
  const std::string prefix = "[SQL Server]";
  const std::size_t at = d.text.find(prefix);
  return at == std::string::npos ? d.text : d.text.substr(at + prefix.size());
}

// One log_reuse_wait value: its description, its numeric code, whether it survives the cleanup,
// and what is reported once the cleanup is done.
struct ReuseCase {
  const char* wait;
  int number;
  bool holds;         // keeps the log through SIMPLE and the shrink
  const char* after;  // log_reuse_wait_desc after the cleanup
};

void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.wait; }

class StandinWhyReuseWait : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(StandinWhyReuseWait, IsReportedAndHoldsTheLogThroughTheCleanup) {
  const ReuseCase& c = GetParam();
  testsupport::Standin db;
  // The "reuse-wait" line goes after the database's file lines, so it applies to Maroveldb.
  ASSERT_TRUE(db.start(std::string(kDatabase) + "reuse-wait " + c.wait + "\n"));
  OdbcConnection tool;
  ASSERT_TRUE(SQL_SUCCEEDED(tool.connect(db.odbcConnectionString())));

  Step state = single(tool, stateQuery("Maroveldb"));
  ASSERT_EQ(state.columns.size(), 2u);
  EXPECT_EQ(state.columns[0].name, "recovery_model_desc");
  EXPECT_EQ(state.columns[1].name, "log_reuse_wait_desc");
  EXPECT_EQ(state.columns[1].type, SQL_WVARCHAR);
  // The description column is described as a wide varchar of size 60, the descriptor a client
  // reading by type sees.
  EXPECT_EQ(state.columns[1].size, 60u);
  EXPECT_EQ(state.rows, (std::vector<std::vector<std::string>>{{"FULL", c.wait}}));
  Step numbered = single(
      tool,
      "select log_reuse_wait, log_reuse_wait_desc from sys.databases where name = N'Maroveldb'");
  ASSERT_EQ(numbered.columns.size(), 2u);
  // The numeric log_reuse_wait comes back as a tinyint, rendered as text in the row, for example
  // "4" for ACTIVE_TRANSACTION.
  EXPECT_EQ(numbered.columns[0].type, SQL_TINYINT);
  EXPECT_EQ(numbered.rows,
            (std::vector<std::vector<std::string>>{{std::to_string(c.number), c.wait}}));

  // The cleanup must run without an error step whatever the wait, even when the wait keeps the log
  // from shrinking.
  cleanup(tool);
  EXPECT_EQ(stateRow(tool), (std::vector<std::string>{"FULL", c.after}));
  // A holding wait lets the shrink go no lower than the 130000 used pages; without one the log
  // drops to its 1408 active pages, 1408 × 8 KB = 11 MB, the target of the shrink.
  EXPECT_EQ(logSize(tool), c.holds ? "130000" : "1408");
  EXPECT_EQ(jsonPath(db.lastState(), {"databases", "Maroveldb", "reuse_wait"}), c.after);
}

// Only NOTHING, CHECKPOINT and LOG_BACKUP leave the log free to shrink, and LOG_BACKUP alone
// changes, to NOTHING, through the switch to SIMPLE.
INSTANTIATE_TEST_SUITE_P(
    Values, StandinWhyReuseWait,
    ::testing::Values(ReuseCase{"NOTHING", 0, false, "NOTHING"},
                      ReuseCase{"CHECKPOINT", 1, false, "CHECKPOINT"},
                      ReuseCase{"LOG_BACKUP", 2, false, "NOTHING"},
                      ReuseCase{"ACTIVE_BACKUP_OR_RESTORE", 3, true, "ACTIVE_BACKUP_OR_RESTORE"},
                      ReuseCase{"ACTIVE_TRANSACTION", 4, true, "ACTIVE_TRANSACTION"},
                      ReuseCase{"DATABASE_MIRRORING", 5, true, "DATABASE_MIRRORING"},
                      ReuseCase{"REPLICATION", 6, true, "REPLICATION"},
                      ReuseCase{"DATABASE_SNAPSHOT_CREATION", 7, true,
                                "DATABASE_SNAPSHOT_CREATION"},
                      ReuseCase{"LOG_SCAN", 8, true, "LOG_SCAN"},
                      ReuseCase{"AVAILABILITY_REPLICA", 9, true, "AVAILABILITY_REPLICA"},
                      ReuseCase{"OLDEST_PAGE", 13, true, "OLDEST_PAGE"},
                      ReuseCase{"OTHER_TRANSIENT", 14, true, "OTHER_TRANSIENT"},
                      ReuseCase{"XTP_CHECKPOINT", 16, true, "XTP_CHECKPOINT"}),
    [](const auto& p) { return std::string(p.param.wait); });

// A scenario line that makes the end of the log busy, and whether the second cleanup meets the
// busy end as well.
struct EndInUse {
  const char* name;
  const char* line;
  bool secondAlso;  // the second cleanup meets it too
};

void PrintTo(const EndInUse& c, std::ostream* os) { *os << c.name; }

class StandinWhyLogEndInUse : public ::testing::TestWithParam<EndInUse> {};

// Runs the cleanup twice and checks the shrink's result row, the 9008 message and the reported log
// size each time.
TEST_P(StandinWhyLogEndInUse, TheShrinkAnswers9008AndTheLogKeepsItsSize) {
  const EndInUse& c = GetParam();
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string(kDatabase) + c.line));
  OdbcConnection tool;
  ASSERT_TRUE(SQL_SUCCEEDED(tool.connect(db.odbcConnectionString())));

  // The first pass always expects the busy end; the second expects it again only when secondAlso
  // is set.
  for (bool expected : {true, c.secondAlso}) {
    SCOPED_TRACE(expected ? "the end is in use" : "the end is free again");
    std::vector<Step> steps = tool.run(kCleanupBatch);
    const standintest::Diagnostic* message = nullptr;
    const Step* shrink = nullptr;
    // Every step is scanned: the 9008 can arrive on a step of its own, apart from the shrink's
    // rows.
    for (const Step& s : steps) {
      EXPECT_NE(s.rc, SQL_ERROR);
      for (const auto& d : s.diagnostics) {
        if (d.native == 9008) message = &d;
      }
      // The shrink's result set is the only step with six columns, DbId through EstimatedPages.
      if (s.columns.size() == 6) shrink = &s;
    }
    ASSERT_NE(shrink, nullptr);
    ASSERT_EQ(shrink->rows.size(), 1u);
    // Column 2 is CurrentSize and column 5 is EstimatedPages in the shrink's row.
    const long current = std::stol(shrink->rows[0][2]);
    const long estimated = std::stol(shrink->rows[0][5]);
    if (expected) {
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(serverText(*message),
                "Cannot shrink log file 2 (MarovelDB_log) because the logical log file located "
                "at the end of the file is in use.");
      // With the end busy, the size stays at the full 131072 pages although the estimate is 1408.
      EXPECT_EQ(current, 131072);
      EXPECT_EQ(estimated, 1408);
      EXPECT_EQ(logSize(tool), "131072");
    } else {
      EXPECT_EQ(message, nullptr);
      // With the end free, the shrink reaches its estimate, so both columns and the report read
      // 1408.
      EXPECT_EQ(current, estimated);
      EXPECT_EQ(logSize(tool), "1408");
    }
  }
  // After both passes the database is FULL again, and the busy end is not reported as a reuse
  // wait.
  EXPECT_EQ(stateRow(tool), (std::vector<std::string>{"FULL", "NOTHING"}));
}

// "log-end-in-use" with no count keeps every shrink from the end; with 1 only the first shrink
// meets it.
INSTANTIATE_TEST_SUITE_P(Cases, StandinWhyLogEndInUse,
                         ::testing::Values(EndInUse{"Always", "log-end-in-use\n", true},
                                           EndInUse{"OnlyOnce", "log-end-in-use 1\n", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// "yyyy-mm-dd hh:mi:ss" in local time, as seconds since the epoch; -1 when malformed.
long long localSeconds(const std::string& text) {
  // The regex guards the substr and stoi calls below against short or non-digit text.
  if (!std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) return -1;
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so month "03" becomes tm_mon 2.
  tm.tm_year = std::stoi(text.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(text.substr(5, 2)) - 1;
  tm.tm_mday = std::stoi(text.substr(8, 2));
  tm.tm_hour = std::stoi(text.substr(11, 2));
  tm.tm_min = std::stoi(text.substr(14, 2));
  tm.tm_sec = std::stoi(text.substr(17, 2));
  // -1 lets mktime work out daylight saving from local rules, so a summer time is not off by an
  // hour.
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

TEST(StandinWhyOpenTransaction, TheScenariosTransactionIsTheOldestAndHoldsTheLog) {
  testsupport::Standin db;
  // Two scenario transactions, session 51 an hour old and session 88 a minute old; the oldest
  // first means the query must return 51.
  ASSERT_TRUE(db.start(std::string(kDatabase) +
                       "open-transaction session 51 login appuser host \"WEB02\" program "
                       "\"w3wp.exe\" age 3600\n"
                       "open-transaction session 88 age 60\n"));
  OdbcConnection tool;
  ASSERT_TRUE(SQL_SUCCEEDED(tool.connect(db.odbcConnectionString())));

  Step oldest = single(tool, oldestTransactionQuery("Maroveldb"));
  struct Expected {
    const char* name;
    SQLSMALLINT type;
    SQLULEN size;
  };
  // The descriptor expected for each column: name, ODBC type and column size, as a client binding
  // by type would use them.
  const std::vector<Expected> columns = {
      {"session_id", SQL_SMALLINT, 5},  {"login_name", SQL_WVARCHAR, 128},
      {"host_name", SQL_WVARCHAR, 128}, {"program_name", SQL_WVARCHAR, 128},
      {"begin_time", SQL_WVARCHAR, 19}, {"age_seconds", SQL_INTEGER, 10}};
  ASSERT_EQ(oldest.columns.size(), columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(oldest.columns[i].name, columns[i].name);
    EXPECT_EQ(oldest.columns[i].type, columns[i].type) << columns[i].name;
    EXPECT_EQ(oldest.columns[i].size, columns[i].size) << columns[i].name;
  }
  ASSERT_EQ(oldest.rows.size(), 1u);
  const std::vector<std::string>& row = oldest.rows[0];
  EXPECT_EQ(row[0], "51");
  EXPECT_EQ(row[1], "appuser");
  EXPECT_EQ(row[2], "WEB02");
  EXPECT_EQ(row[3], "w3wp.exe");
  EXPECT_EQ(row[5], "3600");
  const long long began = localSeconds(row[4]);
  ASSERT_NE(began, -1) << row[4];
  // The scenario's age is turned into a local begin time; 5 seconds allow for the time between
  // start and query.
  EXPECT_NEAR(static_cast<double>(began), static_cast<double>(std::time(nullptr) - 3600), 5.0)
      << row[4];

  // master has no scenario transactions and Nosuch does not exist: both give no row rather than an
  // error.
  for (const char* other : {"master", "Nosuch"}) {
    EXPECT_TRUE(single(tool, oldestTransactionQuery(other)).rows.empty()) << other;
  }
  // Session ids named in the scenario are reserved, so the tool's own connection gets another.
  EXPECT_NE(single(tool, "select @@spid").rows.at(0).at(0), "51")
      << "a connection never takes a session id of the scenario's";

  // An open transaction is reported as what holds the log.
  EXPECT_EQ(stateRow(tool), (std::vector<std::string>{"FULL", "ACTIVE_TRANSACTION"}));
  cleanup(tool);
  EXPECT_EQ(logSize(tool), "130000");
  // Both scenario transactions survive the cleanup, listed by session id.
  EXPECT_EQ(jsonPath(db.lastState(), {"databases", "Maroveldb", "open_transactions"}), "[51,88]");
}

enum class Ending { kCommit, kRollback, kClose };

struct LiveCase {
  const char* name;
  Ending ending;
};

void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

class StandinWhyLiveTransaction : public ::testing::TestWithParam<LiveCase> {};

// A second connection begins a transaction and writes: the tool's query names that
// connection; its cleanup leaves the log large and the wait ACTIVE_TRANSACTION; once the
// transaction ends the next cleanup shrinks the log.
TEST_P(StandinWhyLiveTransaction, IsNamedByItsSessionUntilItEnds) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(kDatabase));
  OdbcConnection tool;
  ASSERT_TRUE(SQL_SUCCEEDED(tool.connect(db.odbcConnectionString())));
  // Held by pointer so the ConnectionClosed case can destroy the connection in the middle of the
  // test.
  auto holder = std::make_unique<OdbcConnection>();
  // APP=why-holder lets the login event and program_name be matched to this connection.
  ASSERT_TRUE(SQL_SUCCEEDED(holder->connect(db.odbcConnectionString() + ";APP=why-holder")));
  const std::string spid = single(*holder, "select @@spid").rows.at(0).at(0);

  execute(*holder, "BEGIN TRAN");
  // BEGIN TRAN alone writes nothing, so the transaction has no begin time yet and the query's
  // not-null filter drops it.
  EXPECT_TRUE(single(tool, oldestTransactionQuery("Maroveldb")).rows.empty())
      << "no write yet: no begin time";
  execute(*holder, "CREATE TABLE why_hold (c int)");

  Step oldest = single(tool, oldestTransactionQuery("Maroveldb"));
  ASSERT_EQ(oldest.rows.size(), 1u);
  std::string host;
  // The holder's host is read from its login event, found by the application name it gave.
  for (const std::string& login : db.eventsOf("login")) {
    if (jsonField(login, "application") == "why-holder") host = jsonField(login, "host");
  }
  EXPECT_FALSE(host.empty());
  EXPECT_EQ(oldest.rows[0][0], spid);
  EXPECT_EQ(oldest.rows[0][1], "sa");
  EXPECT_EQ(oldest.rows[0][2], host);
  EXPECT_EQ(oldest.rows[0][3], "why-holder");
  EXPECT_NE(localSeconds(oldest.rows[0][4]), -1) << oldest.rows[0][4];
  EXPECT_GE(std::stol(oldest.rows[0][5]), 0);

  // While the transaction is open the cleanup leaves the log at its 130000 used pages.
  cleanup(tool);
  EXPECT_EQ(logSize(tool), "130000");
  EXPECT_EQ(stateRow(tool), (std::vector<std::string>{"FULL", "ACTIVE_TRANSACTION"}));

  switch (GetParam().ending) {
    case Ending::kCommit:
      execute(*holder, "COMMIT");
      break;
    case Ending::kRollback:
      execute(*holder, "ROLLBACK TRANSACTION");
      break;
    case Ending::kClose:
      holder.reset();
      ASSERT_TRUE(db.waitForOpenConnections(1));
      break;
  }
  EXPECT_TRUE(single(tool, oldestTransactionQuery("Maroveldb")).rows.empty());
  // Once the transaction has ended, nothing holds the log any longer.
  EXPECT_EQ(stateRow(tool), (std::vector<std::string>{"FULL", "NOTHING"}));
  cleanup(tool);
  EXPECT_EQ(logSize(tool), "1408");
  // After ConnectionClosed there is no holder left to query.
  if (!holder) return;
  // The holder's connection is still good; a column name, as a reader by name asks for one.
  const std::vector<std::pair<std::string, std::string>> spellings = {
      {"select @@spid", ""}, {"select @@spid as spid", "spid"}, {"SELECT @@SPID [held]", "held"}};
  for (const auto& [query, column] : spellings) {
    const Step s = single(*holder, query);
    ASSERT_EQ(s.columns.size(), 1u) << query;
    EXPECT_EQ(s.columns[0].name, column) << query;
    EXPECT_EQ(s.rows.at(0).at(0), spid) << query;
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, StandinWhyLiveTransaction,
                         ::testing::Values(LiveCase{"Commit", Ending::kCommit},
                                           LiveCase{"Rollback", Ending::kRollback},
                                           LiveCase{"ConnectionClosed", Ending::kClose}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(StandinWhyLastLogBackup, IsTheLatestLogBackupOrNull) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string(kDatabase) +
                       "log-backup \"2026-03-01 02:00:00\"\nlog-backup \"2026-03-02 23:59:59\"\n"
                       "full-backup 2026-03-05\n"
                       "database Fullonly\nfile f data size 128\nfile f_log log size 128\n"
                       "full-backup 2026-01-01\n"
                       "database Never\nfile n data size 128\nfile n_log log size 128\n"));
  OdbcConnection tool;
  // Connected to master, so every database is named by the query itself.
  ASSERT_TRUE(SQL_SUCCEEDED(tool.connect(db.odbcConnectionString("master"))));
  struct Case {
    const char* database;
    const char* expected;
  };
  // The lower-case name finds the same backups, so names match regardless of case; Fullonly has
  // only a full backup, so it gets NULL, as do Never and the missing Nosuch.
  for (const Case& c : std::vector<Case>{{"Maroveldb", "2026-03-02 23:59:59"},
                                         {"maroveldb", "2026-03-02 23:59:59"},
                                         {"Fullonly", "<NULL>"},
                                         {"Never", "<NULL>"},
                                         {"Nosuch", "<NULL>"}}) {
    SCOPED_TRACE(c.database);
    Step s = single(tool, lastLogBackupQuery(c.database));
    ASSERT_EQ(s.columns.size(), 1u);
    EXPECT_EQ(s.columns[0].name, "last_log_backup");
    EXPECT_EQ(s.columns[0].type, SQL_WVARCHAR);
    EXPECT_EQ(s.columns[0].size, 19u);
    EXPECT_EQ(s.columns[0].nullable, SQL_NULLABLE);
    // Always exactly one row, even when no log backup exists.
    EXPECT_EQ(s.rows, (std::vector<std::vector<std::string>>{{c.expected}}));
  }
}

TEST(StandinWhyOldServer, HasNoSysViewsButStillBackupHistoryAndSysfiles) {
  testsupport::Standin db;
  // "old-server" goes before the database lines, and the log backup after them, so it belongs to
  // Maroveldb.
  ASSERT_TRUE(db.start(std::string("old-server\n") + kDatabase + "log-backup 2026-03-01\n"));
  OdbcConnection tool;
  ASSERT_TRUE(SQL_SUCCEEDED(tool.connect(db.odbcConnectionString())));
  struct Case {
    std::string query;
    const char* missing;  // the object ERROR 208 names; nullptr: the query answers
  };
  // The sys and dm views fail with error 208, while the backup history and dbo.sysfiles still
  // answer; sys.sysfiles is missing although [dbo].[sysfiles] is not.
  for (const Case& c : std::vector<Case>{
           {stateQuery("Maroveldb"), "sys.databases"},
           {oldestTransactionQuery("Maroveldb"), "sys.dm_tran_database_transactions"},
           {"select name from [master].[sys].[databases]", "master.sys.databases"},
           {"select * from sys.sysfiles", "sys.sysfiles"},
           {lastLogBackupQuery("Maroveldb"), nullptr},
           {kReportQuery, nullptr},
       }) {
    SCOPED_TRACE(c.query);
    std::vector<Step> steps = tool.run(c.query);
    ASSERT_EQ(steps.size(), 1u);
    if (c.missing) {
      EXPECT_EQ(steps[0].rc, SQL_ERROR);
      ASSERT_EQ(steps[0].diagnostics.size(), 1u);
      EXPECT_EQ(steps[0].diagnostics[0].native, 208);
      // The error names the object as written in the query, without brackets, for example
      // master.sys.databases.
      EXPECT_EQ(serverText(steps[0].diagnostics[0]),
                "Invalid object name '" + std::string(c.missing) + "'.");
    } else {
      EXPECT_EQ(steps[0].rc, SQL_SUCCESS);
      EXPECT_FALSE(steps[0].rows.empty());
    }
  }
}

struct LoginFailure {
  const char* name;
  bool wrongPassword;
  const char* database;
  // As tsql prints them: "Msg N (severity C, state S)" and the text.
  std::vector<std::pair<std::string, std::string>> messages;
};

void PrintTo(const LoginFailure& f, std::ostream* os) { *os << f.name; }

class StandinWhyLoginFailure : public ::testing::TestWithParam<LoginFailure> {};

// The numbers, classes, states and texts of SQL Server's login failures, in its order.
TEST_P(StandinWhyLoginFailure, CarriesSqlServersExactMessages) {
  const LoginFailure& f = GetParam();
  testsupport::Standin db;
  ASSERT_TRUE(db.start(kDatabase));
  const std::string password = f.wrongPassword ? db.password() + "x" : db.password();
  standintest::TsqlRun run =
      standintest::runTsql(db, "select 1\ngo\nexit\n", password, std::string("-D ") + f.database);
  EXPECT_NE(run.exitCode, 0) << run.output;
  // from moves past each matched head, so the messages must appear in the order listed.
  std::size_t from = 0;
  for (const auto& [head, text] : f.messages) {
    const std::size_t at = run.output.find(head, from);
    ASSERT_NE(at, std::string::npos) << head << " in order, in:\n" << run.output;
    // The quoted text must start at the first tab after its head, so the text directly follows its
    // own message header.
    EXPECT_EQ(run.output.find("\t\"" + text + "\"", at), run.output.find('\t', at))
        << text << " right after " << head << " in:\n"
        << run.output;
    from = at + head.size();
  }

  OdbcConnection c;
  // The same login through the ODBC driver must fail as well.
  EXPECT_EQ(c.connect(db.odbcConnectionString(f.database, password)), SQL_ERROR);
  std::vector<std::string> got, want;
  for (const auto& d : c.connectDiagnostics()) {
    // Diagnostics with native 0 come from the driver, not the server, and are skipped.
    if (d.native != 0) got.push_back(std::to_string(d.native) + " " + serverText(d));
  }
  for (const auto& [head, text] : f.messages) {
    // From "Msg 18456 (severity 14, state 1)" substr(4, find(' ', 4) - 4) takes "18456", giving
    // entries such as "18456 Login failed for user 'sa'."
    want.push_back(head.substr(4, head.find(' ', 4) - 4) + " " + text);
  }
  // Both lists are sorted because the driver hands the messages on in an order of its own.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want) << "the driver hands on the same texts, in an order of its own";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandinWhyLoginFailure,
    ::testing::Values(
        LoginFailure{"WrongPassword",
                     true,
                     "Maroveldb",
                     {{"Msg 18456 (severity 14, state 1)", "Login failed for user 'sa'."}}},
        LoginFailure{"UnknownDatabase",
                     false,
                     "Nosuchdb",
                     {{"Msg 4060 (severity 11, state 1)",
                       "Cannot open database \"Nosuchdb\" requested by the login. The login "
                       "failed."},
                      {"Msg 18456 (severity 14, state 1)", "Login failed for user 'sa'."}}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
