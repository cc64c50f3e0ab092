// cleanLog: the batch, the success line or the failure block, and the
// after-report; a second cleanup in the same run.
#include <gtest/gtest.h>

#include <algorithm>

#include "workflow/log_cleanup_workflow.h"
#include "workflow_fakes.h"

namespace workflow_test {
namespace {

const Text kRule44(44, u'-');
const Text kRule51(51, u'-');

std::vector<Text> afterReport() {
  return {kRule44, u"数据库： MarovelDB",  u"", u"数据库大小: 10MB",
          kRule44, u"日志：MarovelDB_log", u"", u" 日志大小: 1MB"};
}

struct Fixture {
  Fixture() {
    window.initVisible = false;
    window.cleanVisible = true;
    window.lines = {u"earlier line"};
  }
  FakeWindow window;
  FakeDatabase database;
  FakeFiles files;
  Text serverAddress = u"10.1.2.3";
  Text password = u"secret";
  LogCleanupWorkflow workflow{window, database, files, serverAddress, password};
};

const Text kBatch =
    u"USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    u"MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    u"TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH NO_WAIT;ALTER "
    u"DATABASE MarovelDB SET RECOVERY FULL;";
const Text kRestore = u"ALTER DATABASE MarovelDB SET RECOVERY FULL;";
const Text kReportQuery = u"select * from [Maroveldb].[dbo].[sysfiles]";
const Text kStateQuery =
    u"select recovery_model_desc, log_reuse_wait_desc from sys.databases where name = "
    u"N'Maroveldb'";

std::vector<Text> failureThenReport() {
  std::vector<Text> lines{kRule51,
                          u"查询执行失败，原因未知！",
                          kRule51,
                          u"大致原因如下：",
                          u"多次执行，数据库日志已经小于50M",
                          u"某些项目只能清理到2G左右，不能再清理",
                          u"大部分项目可以清理到11M",
                          u"数据量大的可能不同"};
  for (const Text& line : afterReport()) lines.push_back(line);
  // Then the recovery model read back; this fake's server does not answer it.
  lines.emplace_back(
      u"警告：读不到恢复模式，数据库可能仍是简单恢复模式（SIMPLE）；请联系Tavrel检查");
  return lines;
}

TEST(CleanLog, SuccessShowsOneLineThenTheAfterReportAndSendsNothingElse) {
  Fixture f;
  f.workflow.cleanLog();

  std::vector<Text> expected{u"已执行清理，下面是执行后结果："};
  for (const Text& line : afterReport()) expected.push_back(line);
  EXPECT_EQ(f.window.lines, expected);
  EXPECT_EQ(f.database.statements, (std::vector<Text>{kBatch, kReportQuery}));
  EXPECT_EQ(f.database.calls, (std::vector<std::string>{"execute", "close", "close", "query",
                                                        "moveFirst", "moveNext", "close"}));
  EXPECT_FALSE(f.window.initVisible);
  EXPECT_TRUE(f.window.cleanVisible);
}

// After a failed batch the database is put back in full recovery once, before
// the after-report; what came of it is read back after the report (the
// reasons: saying_why_test.cpp).
TEST(CleanLog, FailureShowsTheSixteenLinesAndRestoresFullRecoveryOnce) {
  for (const bool restoreWorks : {true, false}) {
    SCOPED_TRACE(restoreWorks ? "restore works" : "restore fails");
    Fixture f;
    f.database.executes = [&](const Text& s) { return restoreWorks && s == kRestore; };
    f.workflow.cleanLog();

    EXPECT_EQ(f.window.lines, failureThenReport());
    EXPECT_EQ(f.database.statements,
              (std::vector<Text>{kBatch, kRestore, kReportQuery, kStateQuery}));
    EXPECT_EQ(f.database.calls,
              (std::vector<std::string>{"execute", "close", "execute", "close", "query",
                                        "moveFirst", "moveNext", "close", "query", "close"}));
    EXPECT_TRUE(f.window.cleanVisible) << "the cleanup stays usable after a failure";
  }
}

TEST(CleanLog, ASecondCleanupRunsItsBatchAgain) {
  Fixture f;
  f.database.executes = [](const Text& s) { return s != kBatch; };
  f.workflow.cleanLog();
  ASSERT_EQ(f.window.lines, failureThenReport());
  f.database.executes = [](const Text&) { return true; };
  f.workflow.cleanLog();

  ASSERT_EQ(f.window.lines.size(), 9u);
  EXPECT_EQ(f.window.lines[0], Text(u"已执行清理，下面是执行后结果："));
  EXPECT_EQ(std::count(f.database.statements.begin(), f.database.statements.end(), kBatch), 2);
  EXPECT_EQ(std::count(f.database.statements.begin(), f.database.statements.end(), kRestore), 1);
}

TEST(CleanLog, AfterTheInitialReportTheBatchCanRun) {
  Fixture f;
  f.workflow.connectAndReport();
  f.workflow.cleanLog();
  ASSERT_FALSE(f.window.lines.empty());
  EXPECT_EQ(f.window.lines[0], Text(u"已执行清理，下面是执行后结果："));
}

}  // namespace
}  // namespace workflow_test
