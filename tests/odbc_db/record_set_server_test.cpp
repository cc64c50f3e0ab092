// rg_ShuJuKu_ODBCJiLuJi through the odbc backend, unixODBC and the FreeTDS
// driver, against the SQL Server stand-in: the size report's reads and the
// cleanup batch.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "standin.h"

namespace {

const Text kReportQuery = u"select * from [Maroveldb].[dbo].[sysfiles]";
const Text kBatch =
    u"USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    u"MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    u"TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH "
    u"NO_WAIT;ALTER DATABASE MarovelDB SET RECOVERY FULL;";

const std::string kDatabase =
    "database Maroveldb recovery FULL\n"
    "file MarovelDB data size 1280\n"
    "file MarovelDB_log log size 131072 used 131000 active 1408\n";

Text u16(const std::string& s) { return text::fromUtf8(s); }

class RecordSetAgainstServer : public ::testing::Test {
 protected:
  void start(const std::string& scenario) {
    ASSERT_TRUE(server_.start(scenario));
    ASSERT_EQ(db_.connect(u16(server_.address()), u"Maroveldb", u"sa", u16(server_.password())), 1);
  }
  long long logPages() {
    return testsupport::jsonInt(server_.lastState(),
                                {"databases", "Maroveldb", "files", "MarovelDB_log", "size"});
  }
  std::string recovery() {
    return testsupport::jsonPath(server_.lastState(), {"databases", "Maroveldb", "recovery"});
  }

  testsupport::Standin server_;
  rg_ShuJuKu_ODBCShuJuKu db_;
  rg_ShuJuKu_ODBCJiLuJi rs_;
};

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

INSTANTIATE_TEST_SUITE_P(Forms, ReportQuery,
                         ::testing::Values(TextForm{"nvarchar", "", u"MarovelDB", u"MarovelDB_log"},
                                           TextForm{"padded_nchar", "sysfiles-text nchar\n",
                                                    u"MarovelDB" + Text(128 - 9, u' '),
                                                    u"MarovelDB_log" + Text(128 - 13, u' ')}),
                         [](const auto& tc) { return std::string(tc.param.what); });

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
  EXPECT_EQ(rs_.query(kReportQuery, &db_), 1);  // the after-report can open its query
}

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
