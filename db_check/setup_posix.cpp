/*
 * Builds the check's setup on POSIX from the tool's settings folder and password variable, always
 * naming odbc as the backend. The loader's report becomes the problem only when no password came
 * out, so notes from a load that found one do not stop the check.
 */
#include <cstdlib>
#include <sstream>

#include "db_check/setup.h"
#include "shell/settings/settings_posix.h"

namespace dbcheck {

CheckSetup loadSetup() {
  std::ostringstream report;
  CheckSetup setup;
  setup.settings = posix_settings::loadFrom(posix_settings::settingsFolder(),
                                            std::getenv(posix_settings::kPasswordVariable), report);
  setup.backend = "odbc";
  if (setup.settings.databasePassword.empty()) setup.problems = report.str();
  return setup;
}

const char* passwordSource() {
  return "the environment variable KESTRUN_DATABASE_PASSWORD, else the file\n"
         "~/.config/kestrun-log-tool/database-password (or under $XDG_CONFIG_HOME),\n"
         "readable by its owner only";
}

}  // namespace dbcheck
