#pragma once
// Settings on POSIX, in the XDG config folder ($XDG_CONFIG_HOME or
// ~/.config, then kestrun-log-tool/):
//   settings.ini        supportPhoneNumber, driveT, driveU (read as
//                       settings_file.h says; driveT and driveU absolute)
//   database-password   the password on its first line; readable by its
//                       owner only, or it is refused
// The environment variable KESTRUN_DATABASE_PASSWORD, when set, takes the
// place of the password file.
#include <ostream>
#include <string>
#include <vector>

#include "shell/settings/settings.h"

namespace posix_settings {

inline constexpr const char* kPasswordVariable = "KESTRUN_DATABASE_PASSWORD";
inline constexpr const char* kSettingsFileName = "settings.ini";
inline constexpr const char* kPasswordFileName = "database-password";

// The tool's folder in the XDG config folder; empty when neither
// XDG_CONFIG_HOME nor HOME gives one.
std::string settingsFolder();

// Reads the settings from `folder`. `passwordFromEnvironment` (may be null)
// wins over the password file. Every line of settings.ini the tool can't use
// (by file and line) and every missing or refused setting is reported on
// `report`, one line each, and the start goes on without it; the password
// itself is never written there. The lines for the operator (settings_texts.h:
// the lines of the file the tool can't use, then a missing telephone number)
// are also added to `notice`.
Settings loadFrom(const std::string& folder, const char* passwordFromEnvironment,
                  std::ostream& report, std::vector<Text>& notice);
// The same, for a reader without a window (kestrun-db-check, tests).
Settings loadFrom(const std::string& folder, const char* passwordFromEnvironment,
                  std::ostream& report);

}  // namespace posix_settings
