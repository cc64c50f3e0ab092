// Memory over many presses of "系统初始化" and "立即清理日志" in one process:
// the workflow on the real database stack (pool, record set, ODBC object
// model, unixODBC, FreeTDS) against the SQL Server stand-in, the window's list
// replaced by a collector of lines. Each round opens 100 connections and
// closes the 100 of the round before. Prints resident memory and the heap in
// use after chosen rounds and their growth once the first rounds have loaded
// the driver and filled the allocator's free lists; asserts nothing (the
// connection tally is checked by tests/e2e/repetition_test.cpp).
//
//   klt_repetition_figures [rounds]   (default 100; bench/run-figures.sh builds and runs it)
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "measure.h"
#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "shell/database/odbc_database.h"
#include "standin.h"
#include "tests/support/drive_t.h"
#include "tests/workflow/workflow_fakes.h"
#include "workflow/file_access.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/workflow_texts.h"

namespace {

// Growth is counted from this round on: the rounds before load the driver and
// fill the allocator's free lists.
constexpr int kSettledRound = 20;

using testsupport::DriveT;

// Bytes the program holds from malloc, over every arena and the mmapped
// blocks: unlike resident memory, not moved by what the allocator keeps free.
long heapInUseKiB() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

struct Sample {
  int round;
  long residentKiB;
  long heapKiB;
};

bool shown(int round, int total) {
  return round == 1 || round == 10 || round % 50 == 0 || round == kSettledRound || round == total;
}

}  // namespace

int main(int argc, char** argv) {
  const int total = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  setenv("ODBCSYSINI", testsupport::odbcSysIniDir().c_str(), 0);

  testsupport::Standin server;
  // Data 10MB; log 1GB of which 1408 pages (11MB) are active.
  if (!server.start("database Maroveldb recovery FULL\n"
                    "file MarovelDB data size 1280 used 1000\n"
                    "file MarovelDB_log log size 131072 used 130000 active 1408\n")) {
    std::fprintf(stderr, "the SQL Server stand-in did not start\n");
    return 1;
  }
  const DriveT drive(server.address());
  if (!drive.made()) {
    std::fprintf(stderr, "no temporary folder for drive T:\n");
    return 1;
  }

  std::vector<Sample> samples;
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
      workflow.initialiseSystem();
      workflow.cleanLog();
      // A round that failed would measure something else.
      if (window.lines.empty() || window.lines[0] != workflow_texts::kCleanupDone ||
          connection.pooledCount() != rg_ShuJuKu_ODBCShuJuKu::kConnectCount) {
        std::fprintf(stderr, "round %d did not end in a done cleanup\n", round);
        return 1;
      }
      samples.push_back({round, bench::processResidentKiB(), heapInUseKiB()});
    }
  }

  std::printf("Repeated rounds: %d presses of each button in one process, stand-in at %s:1433\n",
              total, server.address().c_str());
  std::printf("  %-10s %14s %14s\n", "after", "resident", "heap in use");
  for (const Sample& s : samples) {
    if (shown(s.round, total)) {
      std::printf("  round %-4d %10ld KiB %10ld KiB\n", s.round, s.residentKiB, s.heapKiB);
    }
  }
  if (total > kSettledRound) {
    const Sample& from = samples[kSettledRound - 1];
    const Sample& to = samples.back();
    const int rounds = to.round - from.round;
    std::printf(
        "  growth from round %d to round %d: resident %ld KiB (%.1f KiB per round), "
        "heap in use %ld KiB (%.1f KiB per round)\n",
        from.round, to.round, to.residentKiB - from.residentKiB,
        static_cast<double>(to.residentKiB - from.residentKiB) / rounds, to.heapKiB - from.heapKiB,
        static_cast<double>(to.heapKiB - from.heapKiB) / rounds);
  } else {
    std::printf("  growth needs more than %d rounds\n", kSettledRound);
  }
  return 0;
}
