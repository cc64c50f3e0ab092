// cleanLog: the batch, the success line or the failure block, and the
// after-report; a second cleanup in the same run.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/expected_lines.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow_fakes.h"

namespace workflow_test {
namespace {

// The report the fake database gives after every cleanup, success or failure.
std::vector<Text> afterReport() {
  return expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"1MB");
}

// Starts with the cleanup controls shown and one earlier line, which a cleanup replaces.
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
  // Declared after the members it holds by reference, so they are built before it.
  LogCleanupWorkflow workflow{window, database, files, serverAddress, password};
};

const Text kBatch = expected::cleanupBatchUtf16();
const Text kRestore = u"ALTER DATABASE MarovelDB SET RECOVERY FULL;";
const Text kReportQuery = u"select * from [Maroveldb].[dbo].[sysfiles]";
const Text kStateQuery =
    u"select recovery_model_desc, log_reuse_wait_desc from sys.databases where name = "
    u"N'Maroveldb'";

// The failure block, then the report, then the reason the recovery model is unknown.
std::vector<Text> failureThenReport() {
  // Then the recovery model read back; this fake's server does not answer it.
  return expected::joined(
      {expected::cleanupFailureBlock(), afterReport(), {expected::recoveryUnknownReason()}});
}

// The batch goes as a single execute. The calls show it closed, the report query walked once, and
// no restore or state query.
TEST(CleanLog, SuccessShowsOneLineThenTheAfterReportAndSendsNothingElse) {
  Fixture f;
  f.workflow.cleanLog();

  EXPECT_EQ(f.window.lines, expected::joined({{expected::cleanupDoneLine()}, afterReport()}));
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
  // Runs with the restore accepted and refused. Lines, statements and calls are the same both
  // times, so the restore's outcome shows only in what is read back after the report.
  for (const bool restoreWorks : {true, false}) {
    SCOPED_TRACE(restoreWorks ? "restore works" : "restore fails");
    Fixture f;
    // executes decides per statement; here the batch always fails.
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

// A failed run, then a good one: the batch is sent twice but the restore only once. The list is
// replaced by the success line and the 8-line report, 9 lines in all.
TEST(CleanLog, ASecondCleanupRunsItsBatchAgain) {
  Fixture f;
  f.database.executes = [](const Text& s) { return s != kBatch; };
  f.workflow.cleanLog();
  ASSERT_EQ(f.window.lines, failureThenReport());
  f.database.executes = [](const Text&) { return true; };
  f.workflow.cleanLog();

  ASSERT_EQ(f.window.lines.size(), 9u);
  EXPECT_EQ(f.window.lines[0], expected::cleanupDoneLine());
  EXPECT_EQ(std::count(f.database.statements.begin(), f.database.statements.end(), kBatch), 2);
  EXPECT_EQ(std::count(f.database.statements.begin(), f.database.statements.end(), kRestore), 1);
}

// Running connectAndReport first leaves nothing that keeps the batch from running.
TEST(CleanLog, AfterTheInitialReportTheBatchCanRun) {
  Fixture f;
  f.workflow.connectAndReport();
  f.workflow.cleanLog();
  ASSERT_FALSE(f.window.lines.empty());
  EXPECT_EQ(f.window.lines[0], expected::cleanupDoneLine());
}

}  // namespace
}  // namespace workflow_test
