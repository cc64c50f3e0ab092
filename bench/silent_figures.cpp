// How long a step lasts against a server that goes silent in the middle of a
// session: the link pauses, with no reset, no FIN and no answer to the
// cancel. The workflow runs on the real database stack (pool, record set,
// ODBC object model, unixODBC, FreeTDS) with ADO's timeouts (login 15 s,
// command 30 s unless told otherwise) against the SQL Server stand-in's
// silent faults; the window's list is a collector of lines. Prints each
// step's wall time, the recovery model the stand-in ends with and what the
// list said of it; asserts nothing.
//
//   klt_silent_figures [runs] [command timeout s]   (defaults: 1 and 30)
//
// A run of the four cases takes about two minutes with the 30 s command
// timeout (up to five without the bounds on the waits); a shorter command
// timeout shortens it.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "measure.h"
#include "odbc_db/connection.h"
#include "odbc_db/odbc_model/odbc_model.h"
#include "odbc_db/record_set.h"
#include "shell/database/odbc_database.h"
#include "standin.h"
#include "tests/support/drive_t.h"
#include "tests/workflow/workflow_fakes.h"
#include "workflow/file_access.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/reason_texts.h"
#include "workflow/workflow_texts.h"

namespace {

using bench::Clock;

constexpr int kLoginTimeoutSeconds = 15;  // ADO's ConnectionTimeout

const char* const kDatabase =
    "database Maroveldb recovery FULL\n"
    "file MarovelDB data size 1280 used 1000\n"
    "file MarovelDB_log log size 131072 used 130000 active 1408\n";

using testsupport::DriveT;

enum class Timed { initialise, cleanup };

struct Case {
  const char* name;
  const char* fault;  // the scenario's fault line
  Timed timed;        // the step whose wall time is taken (a cleanup follows an initialisation)
};

const Case kCases[] = {
    {"cleanup, silent from the shrink", "fault silent-from \"SHRINKFILE\"\n", Timed::cleanup},
    {"cleanup, old links silent from the shrink", "fault silent-from \"SHRINKFILE\" open-only\n",
     Timed::cleanup},
    {"initialisation, silent from the report", "fault silent-from \"sysfiles\"\n",
     Timed::initialise},
    {"initialisation, silent from the start", "fault no-answer\n", Timed::initialise},
};

// What the list said of the recovery model after the step.
const char* recoveryTold(const StepOutcome& outcome) {
  for (const Text& r : outcome.reasons) {
    if (r.starts_with(reason_texts::kRecoveryFull)) return "FULL";
    if (r.starts_with(reason_texts::kRecoverySimple)) return "SIMPLE";
    if (r.starts_with(reason_texts::kRecoveryUnknown)) return "unknown";
    if (r.starts_with(reason_texts::kRecoveryOtherBefore)) return "other";
  }
  return "-";
}

struct Figure {
  std::vector<double> seconds;
  std::string recovery;  // of the last run: the stand-in's, then what the list said
};

// One run of one case: a fresh stand-in, a fresh pool, the step timed.
bool runCase(const Case& c, Figure& figure) {
  testsupport::Standin server;
  if (!server.start(std::string(kDatabase) + c.fault)) return false;
  const DriveT drive(server.address());
  if (!drive.made()) return false;
  rg_ShuJuKu_ODBCShuJuKu connection;
  rg_ShuJuKu_ODBCJiLuJi recordSet;
  OdbcDatabase database(connection, recordSet);
  const SystemFileAccess files(drive.drives());
  workflow_test::FakeWindow window;
  Text serverAddress;
  const Text password = text::fromUtf8(server.password());
  LogCleanupWorkflow workflow(window, database, files, serverAddress, password);

  auto start = Clock::now();
  workflow.initialiseSystem();
  if (c.timed == Timed::cleanup) {
    if (connection.pooledCount() != rg_ShuJuKu_ODBCShuJuKu::kConnectCount) return false;
    start = Clock::now();
    workflow.cleanLog();
  }
  figure.seconds.push_back(bench::millisecondsSince(start) / 1000.0);
  const std::string model =
      testsupport::jsonPath(server.lastState(), {"databases", "Maroveldb", "recovery"});
  figure.recovery = model + " / " + recoveryTold(workflow.outcome());
  // The pool lets go of its connections before the stand-in stops.
  connection.closeAll();
  recordSet.close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const int commandTimeout = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  setenv("ODBCSYSINI", testsupport::odbcSysIniDir().c_str(), 0);
  odbcmodel::setDefaultConnectionTimeout(kLoginTimeoutSeconds);
  odbcmodel::setDefaultCommandTimeout(commandTimeout);

  std::vector<Figure> figures(std::size(kCases));
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
      if (!runCase(kCases[i], figures[i])) {
        std::fprintf(stderr, "silent: %s: no stand-in for this fault, or no connection\n",
                     kCases[i].name);
      }
    }
  }

  std::printf(
      "a server that goes silent mid-session: login timeout %d s, command timeout %d s, %d "
      "run(s)\n",
      kLoginTimeoutSeconds, commandTimeout, runs);
  std::printf("  %-44s %10s %10s  %s\n", "case (timed step)", "wall med", "wall max",
              "recovery: stand-in / list");
  std::printf("  %-44s %10s %10s\n", "", "(s)", "(s)");
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Figure& f = figures[i];
    if (f.seconds.empty()) {
      std::printf("  %-44s %10s %10s\n", kCases[i].name, "n/a", "n/a");
      continue;
    }
    std::printf("  %-44s %10.1f %10.1f  %s\n", kCases[i].name, bench::median(f.seconds),
                *std::max_element(f.seconds.begin(), f.seconds.end()), f.recovery.c_str());
  }
  return 0;
}
