// Entry point of the Windows program (-mwindows -municode). The program reads
// no command line.
#include <windows.h>

#include "odbc_db/automation/automation_backend.h"
#include "shell/settings/settings_win32.h"
#include "shell/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  automation::setBackend(win32_settings::backendChoice(win32_settings::settingsFilePath()));
  return runProgram();
}
