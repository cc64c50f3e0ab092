#include "db_check/setup.h"
#include "odbc_db/automation/automation_backend.h"
#include "shell/settings/settings_win32.h"

namespace dbcheck {

// Sets the backend as a side effect, before the settings are read, so connections opened after
// loadSetup use the backend the tool would.
CheckSetup loadSetup() {
  const Text ini = win32_settings::settingsFilePath();
  const automation::Backend backend = win32_settings::backendChoice(ini);
  automation::setBackend(backend);
  Text problems;
  Text report;
  CheckSetup setup;
  setup.settings =
      win32_settings::loadFrom(ini, Text(win32_settings::kCredentialTarget), problems, report);
  // Any backend other than ado is shown as odbc.
  setup.backend = backend == automation::Backend::ado ? "ado" : "odbc";
  // A line the tool would refuse stops the check as it stops the tool.
  if (!problems.empty()) {
    setup.problems = text::toUtf8(problems);
  } else if (setup.settings.databasePassword.empty()) {
    setup.problems = text::toUtf8(report);
  }
  return setup;
}

const char* passwordSource() {
  return "the generic credential kestrun-log-tool of the Windows Credential Manager\n"
         "(cmdkey /generic:kestrun-log-tool /user:sa /pass); the backend (ado or odbc)\n"
         "from kestrun-log-tool.ini beside this program, ado when it names none";
}

}  // namespace dbcheck
