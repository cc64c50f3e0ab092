// Many presses of "系统初始化" and "立即清理日志" in one process: the workflow on
// the real database stack (pool, record set, ODBC object model, unixODBC,
// FreeTDS) against the stand-in; the window is left out, its list is a fake.
// Every round opens 100 connections and closes the 100 of the round before.
// A leaked or doubly released connection shows in the stand-in's tally here,
// and as a leak or a use after free under the asan preset. How resident memory
// grows over the rounds is a figure of bench/ (klt_repetition_figures).
//
// KLT_REPETITION_ROUNDS sets the number of rounds (default 100), for a shorter
// run under valgrind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "shell/database/odbc_database.h"
#include "standin.h"
#include "stress_event_tally.h"
#include "tests/support/drive_t.h"
#include "tests/support/expected_lines.h"
#include "tests/workflow/workflow_fakes.h"
#include "workflow/file_access.h"
#include "workflow/log_cleanup_workflow.h"

namespace e2e {
namespace {

constexpr int kPooled = rg_ShuJuKu_ODBCShuJuKu::kConnectCount;

int rounds() {
  const char* value = std::getenv("KLT_REPETITION_ROUNDS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 100;
}

// The standard log is 1GB at first, then 11MB after each cleanup.
std::vector<Text> initialisedLines(const Text& logLine) {
  return expected::initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log", logLine);
}

std::vector<Text> cleanedLines() {
  return expected::joined(
      {{expected::cleanupDoneLine()},
       expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"11MB")});
}

std::string describe(const std::vector<Text>& lines) {
  std::string out;
  for (const Text& line : lines) out += "  [" + text::toUtf8(line) + "]\n";
  return out;
}

// The folder that stands for disk T:, holding the web.config that names the server.
using testsupport::DriveT;

TEST(Repetition, EveryRoundReleasesItsConnections) {
  const int total = rounds();
  testsupport::Standin server;
  ASSERT_TRUE(
      server.start("database Maroveldb recovery FULL\n"
                   "file MarovelDB data size 1280 used 1000\n"
                   "file MarovelDB_log log size 131072 used 130000 active 1408\n"));
  const DriveT drive(server.address());
  EventTally tally(server.eventLogPath());
  {
    rg_ShuJuKu_ODBCShuJuKu connection;
    rg_ShuJuKu_ODBCJiLuJi recordSet;
    OdbcDatabase database(connection, recordSet);
    const SystemFileAccess files(drive.drives());
    workflow_test::FakeWindow window;
    Text serverAddress;
    const Text password = text::fromUtf8(server.password());
    LogCleanupWorkflow workflow(window, database, files, serverAddress, password);

    for (int round = 1; round <= total; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      workflow.initialiseSystem();
      // Only the first round finds the log at its full size, and tells why
      // (the fake window's list is wide enough for the whole reason).
      ASSERT_EQ(window.lines,
                round == 1
                    ? expected::joined({initialisedLines(expected::gigabyteLogSizeLine(u"1GB")),
                                        {expected::largeLogNothingReason()}})
                    : initialisedLines(expected::logSizeLine(u"11MB")))
          << describe(window.lines);
      workflow.cleanLog();
      ASSERT_EQ(window.lines, cleanedLines()) << describe(window.lines);

      // The server holds exactly the pool's connections: this round's connect
      // closed the previous round's hundred and no other. (A connection
      // released twice is a use after free for AddressSanitizer; one never
      // released, a leak for LeakSanitizer and an open one here.)
      ASSERT_EQ(connection.pooledCount(), kPooled);
      ASSERT_TRUE(tally.waitForOpen(kPooled)) << "open at the server: " << tally.open();
      ASSERT_EQ(tally.loginsOk(), round * kPooled);
      ASSERT_EQ(tally.closes(), (round - 1) * kPooled);
    }
  }

  // Destroying the connection releases every pooled connection once, and the
  // driver closes each of them.
  EXPECT_TRUE(tally.waitForOpen(0)) << "open at the server: " << tally.open();
  EXPECT_EQ(tally.closes(), total * kPooled);
  EXPECT_EQ(tally.loginsFailed(), 0);
}

}  // namespace
}  // namespace e2e
