// The cleanup on the ado path: the workflow over the real connection pool and
// record set, with the scripted ADO behind them. ADO hands out a batch's
// further results in separate Recordsets, and after NextRecordset an Open on
// the original Recordset fails; the after-report, the restore of full
// recovery and a second cleanup must not run into that, nor into a Recordset
// that could not be had once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "shell/database/odbc_database.h"
#include "tests/odbc_db/fake_ado.h"
#include "tests/support/expected_lines.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/workflow_texts.h"
#include "workflow_fakes.h"

namespace workflow_test {
namespace {

using fakeado::FakeAdo;
using fakeado::Step;
using namespace workflow_texts;

// read = false: its query could not run (empty names; the sizes say so).
std::vector<Text> afterReport(bool read = true) {
  if (!read) {
    return expected::afterCleanupReport(u"", u"读不到（查询失败）", u"", u"读不到（查询失败）");
  }
  return expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"1MB");
}

std::vector<Text> doneThenReport(bool reportRead = true) {
  return expected::joined({{expected::cleanupDoneLine()}, afterReport(reportRead)});
}

std::vector<Text> failedThenReport() {
  // The scripted ADO answers every query with the file rows, so the recovery
  // model read back after the restore is not there.
  return expected::joined(
      {expected::cleanupFailureBlock(), afterReport(), {expected::recoveryUnknownReason()}});
}

// How the cleanup batch goes at the first press.
struct BatchCase {
  const char* name;
  std::vector<Step> steps;
  bool failForever;  // a step past the failure is impossible (connection lost)
  bool openFails;
  bool succeeds;
  // At the first press, the CreateObject("ADODB.Recordset") with this index
  // is refused, counted from the first the record set asked for; -1: none.
  int refusedRecordset = -1;
  bool afterReportRead = true;  // at the first press
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class CleanupOverAdo : public ::testing::TestWithParam<BatchCase> {
 protected:
  void SetUp() override {
    ado_.rows = {
        {{u"name", FieldValue::text(u"MarovelDB")}, {u"size", FieldValue::int32(1280)}},
        {{u"name", FieldValue::text(u"MarovelDB_log")}, {u"size", FieldValue::int32(130)}}};
    workflow_.connectAndReport();
    ASSERT_EQ(window_.lines.size(), 10u);
    ASSERT_EQ(window_.lines[3], Text(u"已找到数据库： MarovelDB"));
  }

  // The connection each Open of `statement` was given, in order.
  std::vector<int> connectionsOf(const Text& statement) const {
    std::vector<int> ids;
    for (const fakeado::Call* open : ado_.callsTo("Recordset", "Open")) {
      if (open->args.size() == 5 && open->args[0].value.toText() == statement) {
        EXPECT_EQ(open->args[1].type, VT_UNKNOWN);
        ids.push_back(open->args[1].objectId);
      }
    }
    return ids;
  }
  int opened(const Text& statement) const {
    return static_cast<int>(std::count(ado_.opened.begin(), ado_.opened.end(), statement));
  }

  FakeAdo ado_;  // first: outlives everything below
  rg_ShuJuKu_ODBCShuJuKu connection_;
  rg_ShuJuKu_ODBCJiLuJi recordSet_;
  OdbcDatabase database_{connection_, recordSet_};
  FakeWindow window_;
  FakeFiles files_;
  Text serverAddress_ = u"10.0.0.7";
  Text password_ = u"pw";
  LogCleanupWorkflow workflow_{window_, database_, files_, serverAddress_, password_};
};

TEST_P(CleanupOverAdo, AfterReportRestoreAndASecondCleanupWork) {
  const BatchCase& c = GetParam();
  const Text batch = expected::cleanupBatchUtf16();
  const Text restore(kRestoreFullRecovery);
  const Text report(kReportQuery);
  ado_.stepsApplyTo = [&](const Text& s) { return s == batch; };
  ado_.nextSteps = c.steps;
  ado_.failForever = c.failForever;
  ado_.statementFails = [&](const Text& s) { return c.openFails && s == batch; };
  ado_.refuseRecordsetCreation = c.refusedRecordset;

  workflow_.cleanLog();
  EXPECT_EQ(window_.lines, c.succeeds ? doneThenReport(c.afterReportRead) : failedThenReport());
  if (c.succeeds) {
    EXPECT_TRUE(connectionsOf(restore).empty()) << "nothing extra after a successful batch";
  } else {
    // Sent once, and it ran (its Open succeeded) on another connection than the batch's.
    const std::vector<int> on = connectionsOf(restore);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(opened(restore), 1);
    EXPECT_NE(on[0], connectionsOf(batch).at(0));
  }
  const int reportsRead = c.afterReportRead ? 2 : 1;
  EXPECT_EQ(opened(report), reportsRead);

  // The second press, with the server well again.
  ado_.nextSteps.clear();
  ado_.failForever = false;
  ado_.statementFails = [](const Text&) { return false; };
  workflow_.cleanLog();
  EXPECT_EQ(window_.lines, doneThenReport());
  EXPECT_EQ(opened(batch), c.openFails ? 1 : 2);
  EXPECT_EQ(opened(report), reportsRead + 1);
  EXPECT_EQ(connectionsOf(restore).size(), c.succeeds ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, CleanupOverAdo,
    ::testing::Values(BatchCase{"Succeeds", {Step::result, Step::result}, false, false, true},
                      BatchCase{"AResultFailsAndTheRestIsRead",
                                {Step::result, Step::failure, Step::result},
                                false,
                                false,
                                false},
                      // The shrink's connection is gone: no step past the failure works,
                      // and the statements after it are let go with the Recordset.
                      BatchCase{"NoStepPastTheFailure", {Step::result}, true, false, false},
                      BatchCase{"OpenFails", {}, false, true, false},
                      // ADO could not make the Recordset after the one of the first
                      // report: that report after the batch reads nothing, yet the next
                      // statement gets a Recordset.
                      BatchCase{"ARecordsetCannotBeHadOnce", {}, false, false, true, 1, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace workflow_test
