/*
 * Reads the POSIX settings. settingsFolder picks the folder from the environment; loadFrom reads
 * settings.ini there line by line, then takes the password from the environment variable or,
 * failing that, from the owner-only password file; loadSettings joins both and reports on stderr.
 * Each problem goes to the report stream as one line starting with the tool name, and the start
 * goes on with whatever was found.
 */
#include "shell/settings_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace posix_settings {

namespace {

constexpr const char* kTool = "kestrun-log-tool";

// Strips spaces, tabs, CR and LF at both ends; an all-blank string gives an empty one, so CRLF
// lines and padded keys still match the plain names.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// The whole file, or false when it can't be opened or read.
bool readFile(int fd, std::string& content) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A failed read returns false; bytes already appended stay in `content`.
    if (n < 0) return false;
    if (n == 0) return true;
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

// Owns one descriptor opened read-only with O_CLOEXEC; fd is negative when open failed, and the
// destructor closes it only when valid. Copying is deleted so it is closed once.
struct FileDescriptor {
  int fd;
  explicit FileDescriptor(const std::string& path)
      : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// Fills supportPhoneNumber and driveFolders from `path`; a missing or unreadable file is reported
// once and leaves `settings` untouched.
void readSettingsFile(const std::string& path, Settings& settings, std::ostream& report) {
  FileDescriptor file(path);
  std::string content;
  if (file.fd < 0 || !readFile(file.fd, content)) {
    report << kTool << ": no settings file " << path
           << " (supportPhoneNumber, driveT, driveU); the caption shows no telephone number"
              " and no cluster disk is found\n";
    return;
  }
  std::istringstream lines(content);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    line = trimmed(line);
    // Blank lines, comments (# or ;) and section lines ([...]) are skipped unchecked; `number`
    // still counts them, so reports give the file's own line numbers.
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
    // Only the first '=' splits: "a = b=c" gives key "a" and value "b=c".
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      report << kTool << ": " << path << ":" << number << ": not a 'key = value' line\n";
      continue;
    }
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    // A key given twice keeps its last value without a report.
    if (key == "supportPhoneNumber") {
      settings.supportPhoneNumber = text::fromUtf8(value);
    } else if (key == "driveT") {
      settings.driveFolders[u'T'] = value;
    } else if (key == "driveU") {
      settings.driveFolders[u'U'] = value;
    } else if (key == "databasePassword") {
      report << kTool << ": " << path << ":" << number
             << ": databasePassword is not read from settings.ini; put it in " << kPasswordFileName
             << " (mode 600) or in " << kPasswordVariable << "\n";
    } else {
      report << kTool << ": " << path << ":" << number << ": unknown setting '" << key << "'\n";
    }
  }
  // Checked after the loop, so any line may set it; an empty value counts as unset here.
  if (settings.supportPhoneNumber.empty()) {
    report << kTool << ": supportPhoneNumber is not set in " << path << "\n";
  }
  // A drive counts as set even with an empty value, since only its presence in driveFolders is
  // checked.
  for (const char16_t drive : {u'T', u'U'}) {
    if (settings.driveFolders.count(drive) == 0) {
      report << kTool << ": drive" << static_cast<char>(drive) << " is not set in " << path
             << "; nothing is found on " << static_cast<char>(drive) << ":\n";
    }
  }
}

// Like ssh and libpq: a password file that others may read is not used.
void readPasswordFile(const std::string& path, Settings& settings, std::ostream& report) {
  FileDescriptor file(path);
  if (file.fd < 0) {
    report << kTool << ": no database password: set " << kPasswordVariable << " or write it to "
           << path << " (chmod 600)\n";
    return;
  }
  // fstat on the open descriptor, not a path lookup, so the checks apply to the very file read
  // below.
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    report << kTool << ": " << path << " is not a regular file; the password is not used\n";
    return;
  }
  if (info.st_uid != ::geteuid()) {
    report << kTool << ": " << path << " is not owned by you; the password is not used\n";
    return;
  }
  // Any group or other bit refuses the file: 0640 fails, 0600 or 0400 passes. The mode is printed
  // in octal, then decimal output is restored.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    report << kTool << ": permissions 0" << std::oct << (info.st_mode & 0777) << std::dec << " for "
           << path
           << " are too open; it must be readable by its owner only (chmod 600)."
              " The password is not used.\n";
    return;
  }
  std::string content;
  if (!readFile(file.fd, content)) {
    report << kTool << ": can't read " << path << "; the password is not used\n";
    return;
  }
  // Only the first line is used: "pw\r\nx" gives "pw"; without a line break the whole content is
  // taken, and an empty file gives an empty password.
  const std::string firstLine = content.substr(0, content.find_first_of("\r\n"));
  settings.databasePassword = text::fromUtf8(firstLine);
  // Wipe the plain copies before their memory goes back.
  for (volatile char& c : content) c = 0;
}

}  // namespace

// XDG_CONFIG_HOME=/x gives "/x/kestrun-log-tool"; otherwise HOME=/home/a gives
// "/home/a/.config/kestrun-log-tool". An empty HOME counts as unset.
std::string settingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Relative XDG paths are invalid and ignored, as the XDG rules say.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/" + kTool;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/" + kTool;
  return {};
}

Settings loadFrom(const std::string& folder, const char* passwordFromEnvironment,
                  std::ostream& report) {
  Settings settings;
  // Without a folder neither file is read; only an environment password can still arrive.
  if (folder.empty()) {
    report << kTool << ": neither XDG_CONFIG_HOME nor HOME is set; no settings are read\n";
  } else {
    readSettingsFile(folder + "/" + kSettingsFileName, settings, report);
  }
  // A set variable wins even when empty, and then the password file is not opened.
  if (passwordFromEnvironment != nullptr) {
    settings.databasePassword = text::fromUtf8(passwordFromEnvironment);
  } else if (!folder.empty()) {
    readPasswordFile(folder + "/" + kPasswordFileName, settings, report);
  }
  return settings;
}

}  // namespace posix_settings

Settings loadSettings() {
  return posix_settings::loadFrom(posix_settings::settingsFolder(),
                                  std::getenv(posix_settings::kPasswordVariable), std::cerr);
}
