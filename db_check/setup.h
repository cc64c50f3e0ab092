#pragma once
// What the check takes from the tool's installation, read by the tool's own settings
// code: the sa password from the same place as the tool's, and on Windows the backend
// named in kestrun-log-tool.ini beside the program (ado unless it says odbc).
#include <string>

#include "shell/settings/settings.h"

namespace dbcheck {

struct CheckSetup {
  Settings settings;     // only databasePassword is used
  std::string backend;   // for the first line of the output
  std::string problems;  // lines of the settings file that are refused, or why there is no password
};

// Also selects the backend (Windows).
CheckSetup loadSetup();

// Where the password is read from, for the usage text.
const char* passwordSource();

}  // namespace dbcheck
