// kestrun-db-check SERVER: proves or refutes, against one SQL Server, every database
// behaviour the kestrun log tool relies on, through the tool's own database classes, on a
// scratch database that it creates and drops again.
#include <cstdio>
#include <string>

#include "db_check/check_run.h"
#include "db_check/interrupt.h"
#include "db_check/setup.h"
#include "platform/com_apartment.h"

namespace {

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: kestrun-db-check SERVER\n"
               "Runs the database checks of the kestrun log tool against SERVER (the address as\n"
               "the tool's web.config gives it: host, host,port or host\\instance) on a scratch\n"
               "database of its own, kestrun_check_<random>, which it drops again, also after\n"
               "a failure or Ctrl+C. Logs in as sa with the tool's password, from\n"
               "%s.\n"
               "Exit code: 0 when every check passed, 1 when one failed, 2 for a wrong command\n"
               "line or a missing password, %d after Ctrl+C.\n",
               dbcheck::passwordSource(), dbcheck::kInterruptedExitCode);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string server = argc == 2 ? argv[1] : "";
  if (server == "-h" || server == "--help") {
    usage(stdout);
    return 0;
  }
  if (argc != 2 || server.empty() || server[0] == '-') {
    usage(stderr);
    return 2;
  }
  const platform::ComApartment com;
  const dbcheck::CheckSetup setup = dbcheck::loadSetup();
  if (setup.settings.databasePassword.empty() || !setup.problems.empty()) {
    std::fprintf(stderr, "kestrun-db-check: the settings can't be used:\n%s\n",
                 setup.problems.c_str());
    return 2;
  }
  const dbcheck::ScratchTexts texts = dbcheck::scratchTexts(dbcheck::randomScratchName());
  if (!dbcheck::leavesToolDatabaseAlone(texts)) {
    std::fprintf(stderr, "kestrun-db-check: a statement would name the tool's database\n");
    return 2;
  }
  const dbcheck::Target target{text::fromUtf8(server), setup.settings.databasePassword};
  dbcheck::CheckLog log(stdout);
  dbcheck::CheckRun run(target, texts, log);
  const bool watched = dbcheck::watchInterrupts(&dbcheck::CheckRun::interrupted, &run);
  log.line("kestrun-db-check " KLT_VERSION ": server " + server + ", backend " + setup.backend +
           ", scratch database " + text::toUtf8(texts.database));
  if (!watched) log.line("warning: Ctrl+C is not watched; it would leave the scratch database");
  // Not a return: the interrupt's thread may still use the run until the process ends.
  dbcheck::exitNow(run.runAll());
}
