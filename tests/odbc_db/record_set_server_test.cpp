// rg_ShuJuKu_ODBCJiLuJi through the odbc backend, unixODBC and the FreeTDS
// driver, against the SQL Server stand-in: the size report's reads and the
// cleanup batch.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "standin.h"
#include "workflow/workflow_texts.h"

namespace {

// The report's query. Its rows come back in file order, the data file first and the log second.
const Text kReportQuery = u"select * from [Maroveldb].[dbo].[sysfiles]";
// The cleanup batch as the workflow sends it. The server's logged batch text is compared with it
// character for character.
const Text kBatch(workflow_texts::kCleanupBatch);

// The server scenario: recovery FULL, a data file of 1280 pages and a log of 131072 pages, 1408 of
// them active. The tests expect these very numbers back.
const std::string kDatabase =
    "database Maroveldb recovery FULL\n"
    "file MarovelDB data size 1280\n"
    "file MarovelDB_log log size 131072 used 131000 active 1408\n";

Text u16(const std::string& s) { return text::fromUtf8(s); }

// start() must come first in every test: it launches the server with a scenario and then connects
// db_. Both steps are asserted, so a test never runs without a connection.
class RecordSetAgainstServer : public ::testing::Test {
 protected:
  void start(const std::string& scenario) {
    ASSERT_TRUE(server_.start(scenario));
    ASSERT_EQ(db_.connect(u16(server_.address()), u"Maroveldb", u"sa", u16(server_.password())), 1);
  }
  // Reads the log file's size from the server's most recent state report.
  long long logPages() {
    return testsupport::jsonInt(server_.lastState(),
                                {"databases", "Maroveldb", "files", "MarovelDB_log", "size"});
  }
  std::string recovery() {
    return testsupport::jsonPath(server_.lastState(), {"databases", "Maroveldb", "recovery"});
  }

  // server_ is declared before db_ and rs_, so it is destroyed after them and is still running
  // while they let go of their connections.
  testsupport::Standin server_;
  rg_ShuJuKu_ODBCShuJuKu db_;
  rg_ShuJuKu_ODBCJiLuJi rs_;
};

// The two forms sysfiles names come in: nvarchar, and nchar padded with blanks.
struct TextForm {
  const char* what;
  const char* setting;
  Text dataName;
  Text logName;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const TextForm& c, std::ostream* os) { *os << c.what; }

class ReportQuery : public RecordSetAgainstServer,
                    public ::testing::WithParamInterface<TextForm> {};

// fieldValue and fieldInteger answer empty and 0 before the first row, on the end position, and
// for an unknown column. moveNext still answers 1 when it lands on the end position and 0 only
// after that. A second close answers 0.
TEST_P(ReportQuery, WalksTheFirstTwoRowsAndReadsNamesAsSentAndSizes) {
  const TextForm& c = GetParam();
  start(std::string(c.setting) + kDatabase);

  ASSERT_EQ(rs_.query(kReportQuery, &db_), 1);
  EXPECT_EQ(rs_.fieldValue(u"name").toText(), u"");  // before the first row
  ASSERT_EQ(rs_.moveFirst(), 1);
  EXPECT_EQ(rs_.fieldValue(u"name").toText(), c.dataName);
  EXPECT_EQ(rs_.fieldInteger(u"size"), 1280);
  EXPECT_EQ(rs_.fieldInteger(u"nosuchcolumn"), 0);
  ASSERT_EQ(rs_.moveNext(), 1);
  EXPECT_EQ(rs_.fieldValue(u"name").toText(), c.logName);
  EXPECT_EQ(rs_.fieldInteger(u"size"), 131072);
  EXPECT_EQ(rs_.moveNext(), 1);  // onto the end position
  EXPECT_EQ(rs_.fieldValue(u"name").toText(), u"");
  EXPECT_EQ(rs_.fieldInteger(u"size"), 0);
  EXPECT_EQ(rs_.moveNext(), 0);
  EXPECT_EQ(rs_.close(), 1);
  EXPECT_EQ(rs_.close(), 0);
}

// In the padded form each name is padded to 128 characters. "MarovelDB" is 9 characters, so 119
// blanks follow it, and 115 follow "MarovelDB_log". Names are read as sent, blanks included.
INSTANTIATE_TEST_SUITE_P(Forms, ReportQuery,
                         ::testing::Values(TextForm{"nvarchar", "", u"MarovelDB", u"MarovelDB_log"},
                                           TextForm{"padded_nchar", "sysfiles-text nchar\n",
                                                    u"MarovelDB" + Text(128 - 9, u' '),
                                                    u"MarovelDB_log" + Text(128 - 13, u' ')}),
                         [](const auto& tc) { return std::string(tc.param.what); });

// The whole batch must reach the server as one batch event. Recovery ends FULL again, and the log
// is smaller. The second close's answer is not checked.
TEST_F(RecordSetAgainstServer, TheCleanupBatchRunsInOnePieceAndShrinksTheLog) {
  start(kDatabase);
  const long long before = logPages();
  ASSERT_EQ(rs_.execute(kBatch, &db_), 1);
  EXPECT_EQ(rs_.close(), 1);
  rs_.close();  // whatever the batch left open (DBCC's rows, on this backend)

  const auto batches = server_.eventsOf("batch");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(u16(testsupport::jsonField(batches[0], "text")), kBatch);
  EXPECT_EQ(recovery(), "FULL");
  EXPECT_LT(logPages(), before);
  // The query after the batch must still open on the same db_.
  EXPECT_EQ(rs_.query(kReportQuery, &db_), 1);  // the after-report can open its query
}

// One message as the record set keeps it: the server's number, SQLSTATE,
// and the text after FreeTDS's prefix.
struct Said {
  int32_t number;
  Text sqlState;
  Text text;
  bool operator==(const Said&) const = default;
};

// Prints a message as number, SQLSTATE and text, so a mismatch in a message list is readable.
void PrintTo(const Said& s, std::ostream* os) {
  *os << s.number << ' ' << text::toUtf8(s.sqlState) << ' ' << text::toUtf8(s.text);
}

// Strips FreeTDS's prefix from each description. A message without the prefix keeps its full text
// behind "(no prefix) ", so it can never equal an expected entry.
std::vector<Said> said(const std::vector<DatabaseMessage>& messages) {
  const Text prefix = u"[FreeTDS][SQL Server]";
  std::vector<Said> out;
  for (const DatabaseMessage& m : messages) {
    const bool prefixed = m.description.starts_with(prefix);
    out.push_back(
        {m.nativeError, m.sqlState,
         prefixed ? m.description.substr(prefix.size()) : u"(no prefix) " + m.description});
  }
  return out;
}

// The messages SQL Server gives after a database context change (5701) and at the end of a DBCC
// command (2528).
const Said kContext{5701, u"01000", u"Changed database context to 'Maroveldb'."};
const Said kDbccDone{2528, u"01000",
                     u"DBCC execution completed. If DBCC printed error messages, contact your "
                     u"system administrator."};

// The cleanup batch's messages, each statement's in its place, informational
// ones included, and DBCC SHRINKFILE's row whenever the shrink ran.
struct BatchCase {
  // fault is appended to the scenario, answer is execute's result, messages is the full list in
  // order, and shrinkRow says whether DBCC SHRINKFILE's row was kept.
  const char* what;
  const char* fault;
  int32_t answer;
  std::vector<Said> messages;
  bool shrinkRow;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.what; }

class CleanupMessages : public RecordSetAgainstServer,
                        public ::testing::WithParamInterface<BatchCase> {};

// After the server has logged the batch, the row's current size must equal the log's size and its
// estimate the scenario's 1408 active pages. Closing and querying again must leave no messages and
// no shrink row from the batch.
TEST_P(CleanupMessages, KeepsEveryStatementsMessagesAndTheShrinksRow) {
  const BatchCase& c = GetParam();
  start(kDatabase + c.fault);
  EXPECT_EQ(rs_.execute(kBatch, &db_), c.answer);
  EXPECT_EQ(said(rs_.lastMessages()), c.messages);
  int64_t current = -1;
  int64_t estimated = -1;
  ASSERT_EQ(rs_.lastShrinkRow(current, estimated), c.shrinkRow);
  if (c.shrinkRow) {
    // SIMPLE cut the log to its active part: the shrink estimates that, and
    // the row's size is the file's as the batch left it.
    ASSERT_TRUE(server_.waitForEvents("batch", 1));
    EXPECT_EQ(current, logPages());
    EXPECT_EQ(estimated, 1408);
  }
  // A later query starts a list of its own.
  ASSERT_EQ(rs_.close(), 1);
  EXPECT_EQ(rs_.query(kReportQuery, &db_), 1);
  EXPECT_TRUE(rs_.lastMessages().empty());
  EXPECT_FALSE(rs_.lastShrinkRow(current, estimated));
}

// failing_switch_to_simple answers 0, yet the later statements still run, so the 2528 message and
// the shrink row follow the 5069 error. failing_shrink has no 2528 message and no row, because the
// shrink itself failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanupMessages,
    ::testing::Values(
        BatchCase{"all_run", "", 1, {kContext, kContext, kDbccDone, kContext}, true},
        BatchCase{"failing_switch_to_simple",
                  "fault statement-error \"SIMPLE WITH NO_WAIT\" 5069 16 message \"ALTER "
                  "DATABASE statement failed.\"\n",
                  0,
                  {kContext,
                   {5069, u"42000", u"ALTER DATABASE statement failed."},
                   kContext,
                   kDbccDone,
                   kContext},
                  true},
        // The shrink leaves the log whole and says why before its row.
        BatchCase{"log_end_in_use",
                  "log-end-in-use\n",
                  1,
                  {kContext,
                   kContext,
                   {9008, u"01000",
                    u"Cannot shrink log file 2 (MarovelDB_log) because the logical log file "
                    u"located at the end of the file is in use."},
                   kDbccDone,
                   kContext},
                  true},
        BatchCase{"failing_shrink",
                  "fault statement-error \"DBCC SHRINKFILE\" 9002 16 message \"The transaction "
                  "log for database 'Maroveldb' is full.\"\n",
                  0,
                  {kContext,
                   kContext,
                   {9002, u"42000", u"The transaction log for database 'Maroveldb' is full."},
                   kContext},
                  false}),
    [](const auto& tc) { return std::string(tc.param.what); });

TEST_F(RecordSetAgainstServer, AFailingQueryKeepsTheServersError) {
  start(kDatabase);
  // sys.nosuchview does not exist, so the query answers 0. The one message kept is the server's
  // 208 error with SQLSTATE 42S02.
  EXPECT_EQ(rs_.query(u"select recovery_model_desc from sys.nosuchview", &db_), 0);
  const std::vector<Said> messages = said(rs_.lastMessages());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, 208);
  EXPECT_EQ(messages[0].sqlState, u"42S02");
}

// Execute answers 0 for a failed middle statement but still sets mode 2. The server's state shows
// all 8 statements run with 8985 among the errors. Recovery ends FULL only because the last two
// statements ran after the failure.
TEST_F(RecordSetAgainstServer, AFailingMiddleStatementFailsTheBatchButTheRestStillRuns) {
  start(kDatabase + "fault statement-error \"DBCC SHRINKFILE\" 8985 16\n");
  EXPECT_EQ(rs_.execute(kBatch, &db_), 0);
  EXPECT_EQ(rs_.mode(), 2);
  ASSERT_TRUE(server_.waitForEvents("batch", 1));
  const std::string state = server_.lastState();
  EXPECT_EQ(testsupport::jsonField(state, "batch"), "completed");
  EXPECT_EQ(testsupport::jsonInt(state, {"statements"}), 8);
  EXPECT_NE(testsupport::jsonField(state, "errors").find("8985"), std::string::npos) << state;
  EXPECT_EQ(recovery(), "FULL");  // statements 7 and 8 ran
}

TEST_F(RecordSetAgainstServer, ExecuteOfASelectSendsNothing) {
  start(kDatabase);
  // Execute refuses a select and sets mode 0. The next execute's text is the only batch the server
  // logs, which proves nothing was sent before it.
  EXPECT_EQ(rs_.execute(kReportQuery, &db_), 0);
  EXPECT_EQ(rs_.mode(), 0);
  // A statement sent afterwards is logged first: nothing went before it.
  ASSERT_EQ(rs_.execute(u"USE [MarovelDB];", &db_), 1);
  ASSERT_TRUE(server_.waitForEvents("batch", 1));
  const auto batches = server_.eventsOf("batch");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(testsupport::jsonField(batches[0], "text"), "USE [MarovelDB];");
}

}  // namespace
