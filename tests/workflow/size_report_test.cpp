// connectAndReport, reportSizes and reportSizesAfterCleanup: the size texts,
// the exact lines and what happens to the buttons and the record set.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/expected_lines.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/size_text.h"
#include "workflow_fakes.h"

namespace workflow_test {
namespace {

// Members are built in declaration order, so window, database, files, address and password all
// exist before workflow takes them. BlankAddressIsTriedAndEmptyIsNot changes serverAddress after
// construction and expects the next call to see the change.
struct Fixture {
  FakeWindow window;
  FakeDatabase database;
  FakeFiles files;
  Text serverAddress = u"10.1.2.3";
  Text password = u"secret";
  LogCleanupWorkflow workflow{window, database, files, serverAddress, password};
};

// One expected conversion: a page count and the exact text sizeText must give for it.
struct SizeCase {
  int64_t pages;
  const char16_t* text;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.pages << " pages"; }

class SizeText : public ::testing::TestWithParam<SizeCase> {};

// The table implies 128 pages per MB and 131072 per GB, with division truncating toward zero. For
// example, 131071 pages is 1023.99 MB and prints 1023MB, 262143 prints 1GB, and -127 gives 0MB
// with no sign. The GB form starts at 131072 pages, and negative counts stay in MB even at
// INT64_MIN.
TEST_P(SizeText, TruncatesToWholeUnits) {
  EXPECT_EQ(sizeText(GetParam().pages), Text(GetParam().text));
}

// The last three rows pin the extremes: 2^60 / 131072 = 2^43, INT64_MAX / 131072 truncates to 2^46
// - 1, and INT64_MIN / 128 = -2^56, printed in MB.
INSTANTIATE_TEST_SUITE_P(Table, SizeText,
                         ::testing::Values(SizeCase{1280, u"10MB"}, SizeCase{131071, u"1023MB"},
                                           SizeCase{131072, u"1GB"}, SizeCase{262143, u"1GB"},
                                           SizeCase{262144, u"2GB"}, SizeCase{0, u"0MB"},
                                           SizeCase{130, u"1MB"}, SizeCase{127, u"0MB"},
                                           SizeCase{-1280, u"-10MB"}, SizeCase{-127, u"0MB"},
                                           SizeCase{-129, u"-1MB"},
                                           // No page count overflows on its way to MB.
                                           SizeCase{int64_t{1} << 60, u"8796093022208GB"},
                                           SizeCase{INT64_MAX, u"70368744177663GB"},
                                           SizeCase{INT64_MIN, u"-72057594037927936MB"}));

// The log line of both reports: its label depends on the report and the form.
struct LogLineCase {
  int64_t pages;
  // False runs reportSizes and true runs reportSizesAfterCleanup.
  bool afterCleanup;
  const char16_t* line;
};

void PrintTo(const LogLineCase& c, std::ostream* os) {
  *os << c.pages << " pages " << (c.afterCleanup ? "after cleanup" : "after initialisation");
}

class LogSizeLine : public ::testing::TestWithParam<LogLineCase> {};

// Only row 1 of the default rows, the log file, is resized. Either report then yields eight lines,
// and the log line is the last one.
TEST_P(LogSizeLine, LabelFollowsReportAndForm) {
  const LogLineCase& c = GetParam();
  Fixture f;
  f.database.rows[1].size = c.pages;
  if (c.afterCleanup) {
    f.workflow.reportSizesAfterCleanup();
  } else {
    f.workflow.reportSizes();
  }
  // ASSERT rather than EXPECT, because a shorter list would make lines[7] read past the end.
  ASSERT_EQ(f.window.lines.size(), 8u);
  EXPECT_EQ(f.window.lines[7], Text(c.line));
}

// Per the table, the label keeps its leading space in every case but one: reportSizes with a size
// in GB form. After cleanup the same 131072 pages keeps the space.
INSTANTIATE_TEST_SUITE_P(Table, LogSizeLine,
                         ::testing::Values(LogLineCase{130, false,
                                                       u" 日志大小: "
                                                       u"1MB"},
                                           LogLineCase{130, true,
                                                       u" 日志大小: "
                                                       u"1MB"},
                                           LogLineCase{127, false,
                                                       u" 日志大小: "
                                                       u"0MB"},
                                           LogLineCase{131071, false,
                                                       u" 日志大小: "
                                                       u"1023MB"},
                                           LogLineCase{131072, false,
                                                       u"日志大小: "
                                                       u"1GB"},
                                           LogLineCase{131072, true,
                                                       u" 日志大小: "
                                                       u"1GB"}));

// Earlier lines are replaced, not appended to, since the expected list holds only the report.
// 262143 pages shows as 1GB and 130 as 1MB, as in the SizeText table.
TEST(ConnectAndReport, SuccessLeavesTheTenLinesAndSwapsTheButtons) {
  Fixture f;
  f.database.rows = {{u"MarovelDB", 262143}, {u"MarovelDB_log", 130}};
  f.window.lines = {u"earlier line"};

  f.workflow.connectAndReport();

  // The arguments come in the order server, database, user, password. The database is spelt as in
  // the report query, not as the row name.
  EXPECT_EQ(f.database.connectArgs,
            (std::vector<Text>{u"10.1.2.3", u"Maroveldb", u"sa", u"secret"}));
  EXPECT_EQ(f.window.lines, expected::initialisedLines(u"MarovelDB", u"1GB", u"MarovelDB_log",
                                                       expected::logSizeLine(u"1MB")));
  EXPECT_EQ(f.database.statements,
            (std::vector<Text>{u"select * from [Maroveldb].[dbo].[sysfiles]"}));
  EXPECT_FALSE(f.database.open) << "the report must leave the record set closed";
  EXPECT_FALSE(f.window.initVisible);
  EXPECT_TRUE(f.window.cleanVisible);
}

// A blank address is passed on unchanged; an empty one is told, not tried
// (the reasons: saying_why_test.cpp).
TEST(ConnectAndReport, BlankAddressIsTriedAndEmptyIsNot) {
  Fixture f;
  // A result of 0 makes each attempt fail, so only the arguments passed on are checked.
  f.database.connectResult = 0;
  f.serverAddress = Text(1, u' ');  // not a literal: GCC 12 -O3 misreads the copy (-Wrestrict)
  f.workflow.connectAndReport();
  ASSERT_EQ(f.database.connectArgs.size(), 4u);
  EXPECT_EQ(f.database.connectArgs[0], u" ");

  // Clearing the call log lets the second half prove that no connect at all is made for an empty
  // address.
  f.database.calls.clear();
  f.serverAddress.clear();
  f.workflow.connectAndReport();
  EXPECT_TRUE(f.database.calls.empty());
}

// Unlike success, failure keeps earlier lines, and each attempt appends its block after them. No
// query follows a failed connect, and the buttons stay as they were.
TEST(ConnectAndReport, EachFailureAppendsItsSevenLineBlock) {
  Fixture f;
  f.database.connectResult = 0;
  f.window.lines = {u"earlier line"};

  f.workflow.connectAndReport();
  f.workflow.connectAndReport();

  EXPECT_EQ(f.window.lines, expected::joined({{u"earlier line"},
                                              expected::connectFailureBlock(),
                                              expected::connectFailureBlock()}));
  EXPECT_EQ(f.database.calls, (std::vector<std::string>{"connect", "connect"}));
  EXPECT_TRUE(f.window.initVisible);
  EXPECT_FALSE(f.window.cleanVisible);
}

// A failed query or too few rows: the eight lines still come, with empty names
// and, for a size that did not come, why; more than two rows: only the first
// two are shown.
struct RowsCase {
  // Serves both for printing and, through the lambda ending the table, as the test name.
  const char* name;
  bool queryWorks;
  std::vector<FileRow> rows;
  Text dataName;
  Text dataSize;
  Text logName;
  Text logSize;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class ReportRows : public ::testing::TestWithParam<RowsCase> {};

// reportSizes runs without connect because the fake's query works on its own. The buttons swap
// even when no size could be read.
TEST_P(ReportRows, ReportsTheFirstTwoRows) {
  const RowsCase& c = GetParam();
  Fixture f;
  f.database.queryWorks = c.queryWorks;
  f.database.rows = c.rows;
  f.workflow.reportSizes();
  EXPECT_EQ(f.window.lines, expected::initialReport(c.dataName, c.dataSize, c.logName,
                                                    expected::logSizeLine(c.logSize)));
  EXPECT_FALSE(f.window.initVisible);
  EXPECT_TRUE(f.window.cleanVisible);
}

// QueryFails supplies a row that would otherwise be shown, proving nothing is read after a failed
// query. NoRows and OneRow give the second reason text for each missing row. ThreeRows shows that
// a third row, however large, is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportRows,
    ::testing::Values(RowsCase{"QueryFails",
                               false,
                               {{u"MarovelDB", 1280}},
                               u"",
                               u"读不到（查询失败）",
                               u"",
                               u"读不到（查询失败）"},
                      RowsCase{"NoRows",
                               true,
                               {},
                               u"",
                               u"读不到（服务器没有返回这个文件）",
                               u"",
                               u"读不到（服务器没有返回这个文件）"},
                      RowsCase{"OneRow",
                               true,
                               {{u"MarovelDB", 1280}},
                               u"MarovelDB",
                               u"10MB",
                               u"",
                               u"读不到（服务器没有返回这个文件）"},
                      RowsCase{
                          "ThreeRows",
                          true,
                          {{u"MarovelDB", 1280}, {u"MarovelDB_log", 130}, {u"MarovelDB_2", 999999}},
                          u"MarovelDB",
                          u"10MB",
                          u"MarovelDB_log",
                          u"1MB"}),
    [](const ::testing::TestParamInfo<RowsCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace workflow_test
