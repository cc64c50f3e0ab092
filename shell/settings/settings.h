#pragma once
// The installation's settings. None has a built-in value.
//   supportPhoneNumber  shown in the window caption
//   databasePassword    the SQL Server login password; never shown or logged
//   driveFolders        POSIX only: the folders that stand for drives T: and U:
// loadSettings (settings_posix.cpp, settings_win32.cpp) leaves a missing
// setting empty and reports it (POSIX: stderr; Windows: OutputDebugString).
// A line of the settings file that the tool can't use is never passed over,
// and neither is a missing telephone number (the caption would show none):
//   POSIX: both are reported on stderr and listed in a warning box before the
//          main window, and the start goes on;
//   Windows: a line the tool can't use stops the start with the failed-start
//          box (runProgram, startup.h); a missing number is told in an
//          information box before the main window, and the start goes on.
// The texts are the operator's (settings_texts.h): the file and the line.
#include <cstdint>

#include "platform/text.h"
#include "workflow/file_access.h"

struct Settings {
  Text supportPhoneNumber;
  Text databasePassword;
  DriveFolders driveFolders;

  Settings() = default;
  Settings(const Settings&) = default;
  Settings& operator=(const Settings&) = default;
  // Overwrites the password before the memory is given back.
  ~Settings();
};

// What the operator reads in a message box before the main window; the start
// goes on after it.
struct StartNotice {
  bool warning = false;  // the warning icon, else the information icon
  Text text;             // one line each; empty: no box
};

// Answers 1, or 0 when the start must not go on; `refusal` then says why, one
// problem a line, each naming the settings file and the line. When it answers
// 1, `notice` holds what to show before the window.
int32_t loadSettings(Settings& settings, Text& refusal, StartNotice& notice);
