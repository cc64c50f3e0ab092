#pragma once
// Settings of the Windows program.
//   kestrun-log-tool.ini beside the executable (UTF-8, or UTF-16 with its mark),
//   read as settings_file.h says:
//     supportPhoneNumber = 0571-12345678
//     backend = ado | odbc          (default ado; odbc runs without the system's ADO)
//   A line the tool can't use stops the start: the failed-start box names it.
//   Without a telephone number, a box before the window says where to set it.
//   databasePassword: never in a file. A generic credential of the Windows
//   Credential Manager whose password is the login password, set once by an
//   administrator for the account that runs the tool:
//     cmdkey /generic:kestrun-log-tool /user:sa /pass
#include "odbc_db/automation/automation_backend.h"
#include "platform/text.h"
#include "shell/settings/settings.h"

namespace win32_settings {

inline constexpr char16_t kSettingsFileName[] = u"kestrun-log-tool.ini";
inline constexpr char16_t kCredentialTarget[] = u"kestrun-log-tool";

// The settings file beside the running executable.
Text settingsFilePath();
// The settings from `iniPath` and the password from the credential `target`.
// Each line of the file the tool can't use is described in `problems` (one a
// line, without a final line break: file, line, problem; settings_texts.h).
// Anything missing is described in `report` (one line each; the telephone
// number in the operator's words, settings_texts.h) and left empty. The password never appears
// in either.
Settings loadFrom(const Text& iniPath, const Text& credentialTarget, Text& problems, Text& report);
// The automation backend the settings file asks for, else the build's default.
automation::Backend backendChoice(const Text& iniPath);

}  // namespace win32_settings
