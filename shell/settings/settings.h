#pragma once
// The installation's settings. None has a built-in value.
//   supportPhoneNumber  shown in the window caption
//   databasePassword    the SQL Server login password; never shown or logged
//   driveFolders        POSIX only: the folders that stand for drives T: and U:
// loadSettings (settings_posix.cpp, settings_win32.cpp) leaves a missing
// setting empty and reports it (POSIX: stderr; Windows: OutputDebugString).
// A line of the settings file that the tool can't use is never passed over:
// on POSIX it is reported on stderr and the start goes on; on Windows, where a
// window program has no stderr, it stops the start with the failed-start box
// (runProgram, startup.h), which names the file, the line and the problem.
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

// Answers 1, or 0 when the start must not go on; `refusal` then says why, one
// problem a line, each naming the settings file and the line.
int32_t loadSettings(Settings& settings, Text& refusal);
