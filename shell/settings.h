#pragma once
// The installation's settings. None has a built-in value.
//   supportPhoneNumber  shown in the window caption
//   databasePassword    the SQL Server login password; never shown or logged
//   driveFolders        POSIX only: the folders that stand for drives T: and U:
// loadSettings (settings_posix.cpp, settings_win32.cpp) reports a missing or
// refused setting to the operator and leaves it empty; it never fails.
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

Settings loadSettings();
