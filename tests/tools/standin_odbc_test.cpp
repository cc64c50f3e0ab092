// The stand-in as the Linux build's database path meets it: unixODBC, the FreeTDS ODBC
// driver registered as "SQL Server", TDS on a loopback socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "expected_lines.h"
#include "odbc_client.h"
#include "standin.h"

namespace {

using standintest::OdbcConnection;
using standintest::Step;
using testsupport::jsonField;
using testsupport::jsonInt;
using testsupport::jsonPath;

// Lists the database's files, one row each. Later tests rerun it to see the state after a batch.
constexpr const char* kReportQuery = "select * from [Maroveldb].[dbo].[sysfiles]";
const std::string kCleanupBatch(expected::kCleanupBatch);

// 10 MB of data, a 1 GB log of which 1408 pages (11 MB) are active.
constexpr const char* kDatabase = R"(
database Maroveldb recovery FULL
file MarovelDB data size 1280 used 1200 path "D:\\SQLData\\MarovelDB.mdf"
file MarovelDB_log log size 131072 used 130000 active 1408 path "D:\\SQLData\\MarovelDB_log.ldf"
)";

// Reads one field of the log file's entry from the server's JSON state dump.
std::string logField(const std::string& state, const std::string& field) {
  return jsonPath(state, {"databases", "Maroveldb", "files", "MarovelDB_log", field});
}

// Collects the native numbers of every diagnostic of every step, in order and with repeats. A
// check can then count how often a message came, as the cleanup test does with its three 5701s.
std::vector<long> natives(const std::vector<Step>& steps) {
  std::vector<long> out;
  for (const Step& s : steps) {
    for (const auto& d : s.diagnostics) out.push_back(d.native);
  }
  return out;
}

TEST(StandinOdbcLogin, SucceedsAndTheLoginIsLoggedWithoutThePassword) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(kDatabase));
  OdbcConnection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(db.odbcConnectionString("Maroveldb"))));

  // Waits for the login event rather than reading it at once, then checks each logged field. No
  // event line may contain the password as a substring.
  ASSERT_TRUE(db.waitForEvents("login", 1));
  std::string login = db.eventsOf("login").at(0);
  EXPECT_EQ(jsonField(login, "outcome"), "ok");
  EXPECT_EQ(jsonField(login, "user"), "sa");
  EXPECT_EQ(jsonField(login, "database"), "Maroveldb");
  EXPECT_EQ(jsonField(login, "server"), db.address());
  EXPECT_EQ(jsonField(login, "tds"), "7.4");
  for (const std::string& line : db.events()) {
    EXPECT_EQ(line.find(db.password()), std::string::npos) << line;
  }
}

struct FailedLogin {
  const char* name;
  std::string database;
  bool wrongPassword;
  // Each case expects a login to fail and names the server's error numbers and the logged outcome.
  std::vector<long> natives;  // sorted: the driver lists them in an order of its own
  const char* outcome;
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const FailedLogin& f, std::ostream* os) { *os << f.name; }

class StandinOdbcLoginFailure : public ::testing::TestWithParam<FailedLogin> {};

TEST_P(StandinOdbcLoginFailure, ReportsTheServerErrors) {
  const FailedLogin& f = GetParam();
  testsupport::Standin db;
  ASSERT_TRUE(db.start(kDatabase));
  OdbcConnection c;
  // A wrong password is the real one with "x" appended.
  std::string password = f.wrongPassword ? db.password() + "x" : db.password();
  EXPECT_EQ(c.connect(db.odbcConnectionString(f.database, password)), SQL_ERROR);
  std::vector<long> got;
  for (const auto& d : c.connectDiagnostics()) {
    // Diagnostics with native number 0 are left out, so only server-numbered errors are compared.
    if (d.native != 0) got.push_back(d.native);
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, f.natives);
  ASSERT_TRUE(db.waitForEvents("login", 1));
  EXPECT_EQ(jsonField(db.eventsOf("login").at(0), "outcome"), f.outcome);
  // After a failed login the open connection count must fall back to zero.
  EXPECT_TRUE(db.waitForOpenConnections(0)) << "the server closes a failed login";
}

// The unknown database expects two native numbers, in sorted order to match the sorted list
// collected above.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinOdbcLoginFailure,
    ::testing::Values(FailedLogin{"WrongPassword", "Maroveldb", true, {18456}, "wrong-password"},
                      FailedLogin{
                          "UnknownDatabase", "Nosuchdb", false, {4060, 18456}, "unknown-database"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each form gives scenario lines put before the database, the ODBC type the two text columns must
// report, and the file names as the client reads them.
struct ReportForm {
  const char* name;
  const char* options;  // scenario lines before the database
  SQLSMALLINT textType;
  std::string dataName, logName;  // as the client reads them
};

void PrintTo(const ReportForm& f, std::ostream* os) { *os << f.name; }

class StandinOdbcReport : public ::testing::TestWithParam<ReportForm> {};

// The first seven columns are fixed numeric types; name and filename take the form's text type.
// Their sizes are 128 and 260 characters in every form.
TEST_P(StandinOdbcReport, ServesOneRowPerFileWithSysfilesTypes) {
  const ReportForm& f = GetParam();
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string(f.options) + kDatabase));
  OdbcConnection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(db.odbcConnectionString())));
  std::vector<Step> steps = c.run(kReportQuery);
  ASSERT_EQ(steps.size(), 1u);
  const Step& s = steps[0];
  EXPECT_EQ(s.rc, SQL_SUCCESS);

  struct Expected {
    const char* name;
    SQLSMALLINT type;
  };
  const std::vector<Expected> columns = {
      {"fileid", SQL_SMALLINT}, {"groupid", SQL_SMALLINT}, {"size", SQL_INTEGER},
      {"maxsize", SQL_INTEGER}, {"growth", SQL_INTEGER},   {"status", SQL_INTEGER},
      {"perf", SQL_INTEGER},    {"name", f.textType},      {"filename", f.textType}};
  ASSERT_EQ(s.columns.size(), columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(s.columns[i].name, columns[i].name);
    EXPECT_EQ(s.columns[i].type, columns[i].type) << columns[i].name;
  }
  EXPECT_EQ(s.columns[7].size, 128u);
  EXPECT_EQ(s.columns[8].size, 260u);

  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0][0], "1");
  EXPECT_EQ(s.rows[0][2], "1280");
  EXPECT_EQ(s.rows[0][7], f.dataName);
  EXPECT_EQ(s.rows[1][0], "2");
  EXPECT_EQ(s.rows[1][2], "131072");
  // Of the log row's status, only bit 0x40 is checked; other bits may vary.
  EXPECT_EQ(std::stol(s.rows[1][5]) & 0x40, 0x40) << "the log file carries status 0x40";
  EXPECT_EQ(s.rows[1][7], f.logName);
}

// Pads on the right with blanks to n characters. n must not be less than s.size(), or the
// subtraction wraps around.
std::string padded(const std::string& s, std::size_t n) {
  return s + std::string(n - s.size(), ' ');
}

// A packet size of 512 makes the nchar reply span several packets.
INSTANTIATE_TEST_SUITE_P(
    Forms, StandinOdbcReport,
    ::testing::Values(ReportForm{"Nvarchar", "", SQL_WVARCHAR, "MarovelDB", "MarovelDB_log"},
                      ReportForm{"NcharPadded", "sysfiles-text nchar\n", SQL_WCHAR,
                                 padded("MarovelDB", 128), padded("MarovelDB_log", 128)},
                      ReportForm{"NcharInSmallPackets", "sysfiles-text nchar\npacket-size 512\n",
                                 SQL_WCHAR, padded("MarovelDB", 128),
                                 padded("MarovelDB_log", 128)}),
    [](const auto& p) { return std::string(p.param.name); });

// The parameter is a scenario prefix: empty, or a line that sets the packet size to 512.
class StandinOdbcCleanup : public ::testing::TestWithParam<const char*> {};

// Sent as one batch (in two packets at a packet size of 512), it leaves the model FULL and
// the log at its active part, and the DBCC result set is readable among the results.
TEST_P(StandinOdbcCleanup, LeavesFullRecoveryAndAShrunkLog) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string(GetParam()) + kDatabase));
  OdbcConnection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(db.odbcConnectionString())));
  std::vector<Step> steps = c.run(kCleanupBatch);

  // The step with columns is taken as the DBCC result set; if several have columns, the last one
  // wins.
  const Step* dbcc = nullptr;
  for (const Step& s : steps) {
    EXPECT_NE(s.rc, SQL_ERROR);
    if (!s.columns.empty()) dbcc = &s;
  }
  ASSERT_NE(dbcc, nullptr);
  ASSERT_EQ(dbcc->columns.size(), 6u);
  EXPECT_EQ(dbcc->columns[0].name, "DbId");
  EXPECT_EQ(dbcc->columns[5].name, "EstimatedPages");
  ASSERT_EQ(dbcc->rows.size(), 1u);
  // Column 1 is 2, the log's file id in sysfiles. Column 2 is 1408, the active page count from the
  // scenario.
  EXPECT_EQ(dbcc->rows[0][1], "2");
  EXPECT_EQ(dbcc->rows[0][2], "1408");
  // The exact sequence of native numbers over the whole batch, including the repeated 5701.
  EXPECT_EQ(natives(steps), (std::vector<long>{5701, 5701, 2528, 5701}));

  auto batches = db.eventsOf("batch");
  ASSERT_EQ(batches.size(), 1u);
  // The server logs the batch as one event with its full text, even when it came in two packets.
  EXPECT_EQ(jsonField(batches[0], "text"), kCleanupBatch);
  std::string state = db.lastState();
  EXPECT_EQ(jsonField(state, "statements"), "8");
  EXPECT_EQ(jsonPath(state, {"databases", "Maroveldb", "recovery"}), "FULL");
  // The log shrinks to its 1408 active pages, and the report query must show the same size
  // afterwards.
  EXPECT_EQ(logField(state, "size"), "1408");

  std::vector<Step> after = c.run(kReportQuery);
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(after[0].rows.size(), 2u);
  EXPECT_EQ(after[0].rows[1][2], "1408");
}

INSTANTIATE_TEST_SUITE_P(PacketSizes, StandinOdbcCleanup,
                         ::testing::Values("", "packet-size 512\n"));

// A fault line, if any, a statement placed between two queries, the native number it must raise,
// and whether the batch goes on past it.
struct MiddleError {
  const char* name;
  const char* fault;
  const char* statement;  // the failing statement in the middle
  long native;
  bool laterResultsArrive;
};

void PrintTo(const MiddleError& m, std::ostream* os) { *os << m.name; }

// The fault cases pick out this statement by matching "SHRINKFILE" in its text.
constexpr const char* kShrink = "DBCC SHRINKFILE (N'MarovelDB_log' , 11, TRUNCATEONLY)";

class StandinOdbcMiddleError : public ::testing::TestWithParam<MiddleError> {};

// The rows before the failing statement reach the client first; then the error; then, unless
// the error aborts the batch, the rows after it.
TEST_P(StandinOdbcMiddleError, ArrivesAfterTheEarlierResults) {
  const MiddleError& m = GetParam();
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string(m.fault) + kDatabase));
  OdbcConnection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(db.odbcConnectionString())));
  // Three statements: the report, the failing one and a version query. Their results arrive as
  // steps 0, 1 and, if the batch goes on, 2.
  std::vector<Step> steps =
      c.run(std::string(kReportQuery) + ";" + m.statement + ";select @@version");

  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[0].rc, SQL_SUCCESS);
  EXPECT_EQ(steps[0].rows.size(), 2u);
  EXPECT_EQ(steps[1].rc, SQL_ERROR);
  EXPECT_TRUE(steps[1].hasNative(m.native));
  if (m.laterResultsArrive) {
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].rc, SQL_SUCCESS);
    ASSERT_EQ(steps[2].rows.size(), 1u);
    EXPECT_NE(steps[2].rows[0][0].find("SQL Server"), std::string::npos);
  } else {
    EXPECT_EQ(steps.size(), 2u);
  }
  // The server's state tells whether it went on past the error or ended the batch there.
  EXPECT_EQ(jsonField(db.lastState(), "batch"), m.laterResultsArrive ? "completed" : "aborted");

  // The connection is still good either way.
  std::vector<Step> again = c.run(kReportQuery);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].rows.size(), 2u);
}

// A fault line ending in "abort" ends the batch. Of the plain statements, RAISERROR at severity 16
// lets it continue and THROW ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinOdbcMiddleError,
    ::testing::Values(
        MiddleError{"BatchGoesOn", "fault statement-error \"SHRINKFILE\" 9002 16\n", kShrink, 9002,
                    true},
        MiddleError{"BatchAborted", "fault statement-error \"SHRINKFILE\" 9002 16 abort\n", kShrink,
                    9002, false},
        MiddleError{"RaiserrorGoesOn", "", "RAISERROR(N'on purpose', 16, 1)", 50000, true},
        MiddleError{"ThrowEndsTheBatch", "", "THROW 50001, N'on purpose', 1", 50001, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A scratch database's life as a client sees it: created from master, listed in
// sys.databases, logged into, its log grown, dropped.
TEST(StandinOdbcScratchDatabase, IsCreatedListedUsedAndDropped) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(kDatabase));
  OdbcConnection admin;
  // An admin connection to master creates the database, lists it and later drops it. The user
  // connection below logs into it directly.
  ASSERT_TRUE(SQL_SUCCEEDED(admin.connect(db.odbcConnectionString("master"))));
  const std::string listed =
      "select name, recovery_model_desc from sys.databases where name = N'kestrun_check_x'";
  for (const Step& s : admin.run("CREATE DATABASE [kestrun_check_x]")) EXPECT_NE(s.rc, SQL_ERROR);

  std::vector<Step> rows = admin.run(listed);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].columns.size(), 2u);
  EXPECT_EQ(rows[0].columns[1].name, "recovery_model_desc");
  // The new database is listed with FULL recovery.
  EXPECT_EQ(rows[0].rows, (std::vector<std::vector<std::string>>{{"kestrun_check_x", "FULL"}}));
  std::vector<Step> all = admin.run("select * from master.sys.databases");
  ASSERT_EQ(all.size(), 1u);
  // The server then lists three databases: master, Maroveldb and the new one.
  EXPECT_EQ(all[0].rows.size(), 3u) << "master, Maroveldb and the new one";
  // An unknown column name must fail with native 207.
  EXPECT_TRUE(admin.run("select nosuch from sys.databases").at(0).hasNative(207));

  OdbcConnection user;
  ASSERT_TRUE(SQL_SUCCEEDED(user.connect(db.odbcConnectionString("kestrun_check_x"))));
  // 64 MB in 8 KB pages is 8192, the log size the file query expects below.
  for (const Step& s :
       user.run("ALTER DATABASE [kestrun_check_x] MODIFY FILE (NAME = N'kestrun_check_x_log', "
                "SIZE = 64MB)")) {
    EXPECT_NE(s.rc, SQL_ERROR);
  }
  std::vector<Step> files = user.run("select * from [kestrun_check_x].[dbo].[sysfiles]");
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(files[0].rows.size(), 2u);
  EXPECT_EQ(files[0].rows[0][7], "kestrun_check_x");
  EXPECT_EQ(files[0].rows[1][7], "kestrun_check_x_log");
  EXPECT_EQ(files[0].rows[1][2], "8192");

  // Single-user mode and the drop go out in one batch; no step may fail.
  std::vector<Step> dropped = admin.run(
      "ALTER DATABASE [kestrun_check_x] SET SINGLE_USER WITH ROLLBACK IMMEDIATE;"
      "DROP DATABASE [kestrun_check_x];");
  for (const Step& s : dropped) EXPECT_NE(s.rc, SQL_ERROR);
  rows = admin.run(listed);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].rows.empty());
  OdbcConnection late;
  // After the drop, a new login to it fails with 4060, and the state dump no longer has a value
  // under its name.
  EXPECT_FALSE(SQL_SUCCEEDED(late.connect(db.odbcConnectionString("kestrun_check_x"))));
  EXPECT_TRUE(late.hasConnectNative(4060));
  EXPECT_EQ(jsonPath(db.lastState(), {"databases", "kestrun_check_x"}), "");
}

TEST(StandinOdbcConnections, ThreeHundredHeldOpenAtOnce) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(kDatabase));
  std::vector<std::unique_ptr<OdbcConnection>> pool;
  for (int i = 0; i < 300; ++i) {
    pool.push_back(std::make_unique<OdbcConnection>());
    ASSERT_TRUE(SQL_SUCCEEDED(pool.back()->connect(db.odbcConnectionString())))
        << "connection " << i;
  }
  // All 300 must show as open on the server at once. The first and last are then checked for
  // queries, and clearing the pool must bring the count back to zero.
  EXPECT_TRUE(db.waitForOpenConnections(300));
  for (OdbcConnection* c : {pool.front().get(), pool.back().get()}) {
    std::vector<Step> steps = c->run(kReportQuery);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].rows.size(), 2u);
  }
  pool.clear();
  EXPECT_TRUE(db.waitForOpenConnections(0));
}

// A query timeout makes the driver send ATTENTION; the batch is cut short, the
// acknowledgement arrives, and the connection stays usable.
TEST(StandinOdbcAttention, QueryTimeoutCancelsTheBatchAndTheConnectionStaysUsable) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string("fault batch-delay 3000\n") + kDatabase));
  OdbcConnection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(db.odbcConnectionString())));

  // The server delays each batch by 3000 before running it. The run call passes a timeout of 1, so
  // the driver gives up first and reports HYT00.
  std::vector<Step> cancelled = c.run(kCleanupBatch, 1);
  ASSERT_FALSE(cancelled.empty());
  EXPECT_EQ(cancelled[0].rc, SQL_ERROR);
  ASSERT_FALSE(cancelled[0].diagnostics.empty());
  EXPECT_EQ(cancelled[0].diagnostics[0].state, "HYT00");

  ASSERT_TRUE(db.waitForEvents("attention", 1));
  EXPECT_EQ(jsonField(db.eventsOf("attention")[0], "during"), "batch");
  // Recovery is still FULL, so no statement of the cancelled batch ran.
  EXPECT_EQ(jsonField(db.lastState(), "batch"), "attention");
  EXPECT_EQ(jsonPath(db.lastState(), {"databases", "Maroveldb", "recovery"}), "FULL")
      << "no statement of the cancelled batch ran";

  std::vector<Step> after = c.run(kReportQuery);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].rc, SQL_SUCCESS);
  EXPECT_EQ(after[0].rows.size(), 2u);
}

// The connection drops after the first four statements' results: the client sees them, then
// the loss, and its result loop ends; the database is left in SIMPLE.
TEST(StandinOdbcFaults, DisconnectInTheMiddleOfABatchReply) {
  testsupport::Standin db;
  // The fault cuts the connection at the statement whose text contains "SHRINKFILE".
  ASSERT_TRUE(db.start(std::string("fault disconnect \"SHRINKFILE\"\n") + kDatabase));
  OdbcConnection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(db.odbcConnectionString())));
  std::vector<Step> steps = c.run(kCleanupBatch);

  ASSERT_FALSE(steps.empty());
  // The step limit catches a result loop that keeps going on a closed connection.
  EXPECT_LT(steps.size(), 64u) << "the result loop must end on a dead connection";
  EXPECT_TRUE(steps[0].hasNative(5701));
  bool lost = false;
  // The loss may show as a step returning SQL_ERROR or as native 20017; either one counts.
  for (const Step& s : steps) lost = lost || s.rc == SQL_ERROR || s.hasNative(20017);
  EXPECT_TRUE(lost);
  EXPECT_TRUE(db.waitForOpenConnections(0));
  EXPECT_EQ(jsonField(db.lastState(), "batch"), "disconnect");
  // The statements before the cut had already run, so the recovery change they made stays in
  // place.
  EXPECT_EQ(jsonPath(db.lastState(), {"databases", "Maroveldb", "recovery"}), "SIMPLE");
}

TEST(StandinOdbcFaults, LoginsBeyondTheLimitAreRefused) {
  testsupport::Standin db;
  // The first two logins succeed, and the third is refused with native 17809.
  ASSERT_TRUE(db.start(std::string("fault refuse-logins-after 2\n") + kDatabase));
  OdbcConnection a, b, refused;
  ASSERT_TRUE(SQL_SUCCEEDED(a.connect(db.odbcConnectionString())));
  ASSERT_TRUE(SQL_SUCCEEDED(b.connect(db.odbcConnectionString())));
  EXPECT_EQ(refused.connect(db.odbcConnectionString()), SQL_ERROR);
  EXPECT_TRUE(refused.hasConnectNative(17809));
}

TEST(StandinOdbcFaults, ServerThatNeverAnswersTimesTheLoginOut) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string("fault no-answer\n") + kDatabase));
  OdbcConnection c;
  // The connect is given a timeout of 1 and the server never replies, so it ends with HYT00 and no
  // login event is logged.
  EXPECT_EQ(c.connect(db.odbcConnectionString(), 1), SQL_ERROR);
  ASSERT_FALSE(c.connectDiagnostics().empty());
  EXPECT_EQ(c.connectDiagnostics()[0].state, "HYT00");
  EXPECT_TRUE(db.eventsOf("login").empty());
}

// The login goes inside TLS, whose handshake the server refuses: the driver
// tells a connection that failed after the connect, and no login arrives.
TEST(StandinOdbcFaults, RefusedTlsHandshakeEndsTheConnectionBeforeTheLogin) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string("fault tls-handshake-failure\n") + kDatabase));
  OdbcConnection c;
  EXPECT_EQ(c.connect(db.odbcConnectionString()), SQL_ERROR);
  // The refused handshake shows as native 20002. The one prelogin event records encryption 0, and
  // no login event follows.
  EXPECT_TRUE(c.hasConnectNative(20002));
  ASSERT_TRUE(db.waitForEvents("fault", 1));
  EXPECT_EQ(jsonField(db.eventsOf("fault").at(0), "fault"), "tls-handshake-failure");
  ASSERT_EQ(db.eventsOf("prelogin").size(), 1u);
  EXPECT_EQ(jsonField(db.eventsOf("prelogin").at(0), "encryption"), "0");
  EXPECT_TRUE(db.eventsOf("login").empty());
  EXPECT_TRUE(db.waitForOpenConnections(0));
}

TEST(StandinOdbcFaults, AvailabilityGroupRefusesTheRecoveryChange) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(std::string("fault availability-group\n") + kDatabase));
  OdbcConnection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(db.odbcConnectionString())));
  std::vector<Step> steps = c.run(kCleanupBatch);
  std::vector<long> got = natives(steps);
  EXPECT_NE(std::find(got.begin(), got.end(), 1468), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), 5069), got.end());
  EXPECT_EQ(jsonPath(db.lastState(), {"databases", "Maroveldb", "recovery"}), "FULL");
  // Two native numbers, 1468 and 5069, must appear. Recovery stays FULL, and the log goes from
  // 131072 to its used 130000 pages, not down to the 1408 active.
  EXPECT_EQ(logField(db.lastState(), "size"), "130000") << "only the free tail was released";
}

}  // namespace
