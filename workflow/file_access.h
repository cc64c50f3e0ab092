#pragma once
// Access to the web application's configuration files on the cluster disks.
// The paths are Windows paths ("T:\halvo.quenby.go\web.config"); on Windows
// they are used as they stand, on POSIX each drive letter stands for a folder.
#include <map>
#include <string>

#include "platform/text.h"

class FileAccess {
 public:
  virtual ~FileAccess() = default;

  // True when the path names an existing file or folder. A trailing backslash
  // is ignored unless it follows a colon; an empty path answers false.
  virtual bool fileExists(const Text& path) const = 0;
  // The whole file decoded as decodeTextFile does; empty when the file can't
  // be opened, is empty or can't be read.
  virtual Text readTextFile(const Text& path) const = 0;
};

// Drive letter (upper case) -> the native folder that stands for that drive.
// Used on POSIX only; Windows has real drive letters.
using DriveFolders = std::map<char16_t, std::string>;

// The platform's file system (file_access_posix.cpp, file_access_win32.cpp).
class SystemFileAccess final : public FileAccess {
 public:
  explicit SystemFileAccess(DriveFolders drives = {}) : drives_(std::move(drives)) {}

  bool fileExists(const Text& path) const override;
  Text readTextFile(const Text& path) const override;

  const DriveFolders& drives() const { return drives_; }

 private:
  DriveFolders drives_;
};
