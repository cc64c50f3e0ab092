#include "shell/settings/settings_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "shell/settings/settings_file.h"
#include "shell/settings/settings_texts.h"
#include "workflow/text_file.h"

namespace posix_settings {

namespace {

constexpr const char* kTool = "kestrun-log-tool";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Volatile writes, so the wipe is not dropped as a dead store.
void wipe(char* bytes, std::size_t size) {
  volatile char* byte = bytes;
  for (std::size_t i = 0; i < size; ++i) byte[i] = 0;
}

constexpr std::size_t kReserveAtMost = 1 << 20;

// The whole file, or false when it can't be opened or read. `expectedSize`
// reserves room up front, so that a password is not left behind in a buffer
// given back while the string grows; the read buffer is wiped too.
bool readFile(int fd, std::string& content, std::size_t expectedSize = 0) {
  content.reserve(std::min<std::size_t>(expectedSize, kReserveAtMost) + 1);
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  wipe(buffer, sizeof buffer);
  return ok;
}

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

// Where the settings file would be when neither XDG_CONFIG_HOME nor HOME says.
constexpr std::u16string_view kUsualSettingsPath = u"~/.config/kestrun-log-tool/settings.ini";

// A line for the operator: kept for the box before the window, and reported.
void tell(const Text& line, std::vector<Text>& notice, std::ostream& report) {
  notice.push_back(line);
  report << kTool << ": " << text::toUtf8(line) << "\n";
}

// The keys of settings.ini; the password is refused (it has a file of its own).
std::vector<settings_file::Key> settingsKeys(Settings& settings) {
  const auto folder = [&settings](char16_t drive) {
    return [&settings, drive](const Text& value, Text& why) -> int32_t {
      if (value.front() != u'/') {
        why = settings_texts::fill(settings_texts::kDriveNotAbsolute, {u"drive" + Text(1, drive)});
        return 0;
      }
      settings.driveFolders[drive] = text::toUtf8(value);
      return 1;
    };
  };
  return {
      {u"supportPhoneNumber",
       [&settings](const Text& value, Text&) -> int32_t {
         settings.supportPhoneNumber = value;
         return 1;
       }},
      {u"driveT", folder(u'T')},
      {u"driveU", folder(u'U')},
      {u"databasePassword", nullptr, settings_texts::kPasswordRefusedPosix},
  };
}

// Answers false when there is no file to read.
bool readSettingsFile(const std::string& path, Settings& settings, std::ostream& report,
                      std::vector<Text>& notice) {
  FileDescriptor file(path);
  std::string content;
  if (file.fd < 0 || !readFile(file.fd, content)) {
    report << kTool << ": no settings file " << path
           << " (supportPhoneNumber, driveT, driveU); the caption shows no telephone number"
              " and no cluster disk is found\n";
    return false;
  }
  for (const Text& problem : settings_file::read(decodeWholeTextFile(content), text::fromUtf8(path),
                                                 settingsKeys(settings))) {
    tell(problem, notice, report);
  }
  return true;
}

void reportMissingDrives(const std::string& path, const Settings& settings, std::ostream& report) {
  for (const char16_t drive : {u'T', u'U'}) {
    if (!settings.driveFolders.contains(drive)) {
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
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    report << kTool << ": " << path << " is not a regular file; the password is not used\n";
    return;
  }
  if (info.st_uid != ::geteuid()) {
    report << kTool << ": " << path << " is not owned by you; the password is not used\n";
    return;
  }
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    report << kTool << ": permissions 0" << std::oct << (info.st_mode & 0777) << std::dec << " for "
           << path
           << " are too open; it must be readable by its owner only (chmod 600)."
              " The password is not used.\n";
    return;
  }
  std::string content;
  if (!readFile(file.fd, content, static_cast<std::size_t>(info.st_size))) {
    wipe(content.data(), content.size());
    report << kTool << ": can't read " << path << "; the password is not used\n";
    return;
  }
  // The first line, without the mark an editor may put before it (as the
  // settings file is read), decoded from the one plain copy, which is wiped.
  std::string_view firstLine(content);
  if (firstLine.starts_with(kUtf8Mark)) firstLine.remove_prefix(kUtf8Mark.size());
  firstLine = firstLine.substr(0, firstLine.find_first_of("\r\n"));
  settings.databasePassword = text::fromUtf8(firstLine);
  wipe(content.data(), content.size());
}

}  // namespace

std::string settingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Relative XDG paths are invalid and ignored, as the XDG rules say.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/" + kTool;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/" + kTool;
  return {};
}

Settings loadFrom(const std::string& folder, const char* passwordFromEnvironment,
                  std::ostream& report, std::vector<Text>& notice) {
  Settings settings;
  const std::string path = folder.empty() ? std::string() : folder + "/" + kSettingsFileName;
  if (folder.empty()) {
    report << kTool << ": neither XDG_CONFIG_HOME nor HOME is set; no settings are read\n";
  } else if (readSettingsFile(path, settings, report, notice)) {
    reportMissingDrives(path, settings, report);
  }
  if (settings.supportPhoneNumber.empty()) {
    tell(settings_texts::fill(settings_texts::kPhoneNumberNotSet,
                              {path.empty() ? Text(kUsualSettingsPath) : text::fromUtf8(path)}),
         notice, report);
  }
  if (passwordFromEnvironment != nullptr) {
    settings.databasePassword = text::fromUtf8(passwordFromEnvironment);
  } else if (!folder.empty()) {
    readPasswordFile(folder + "/" + kPasswordFileName, settings, report);
  }
  return settings;
}

Settings loadFrom(const std::string& folder, const char* passwordFromEnvironment,
                  std::ostream& report) {
  std::vector<Text> notice;
  return loadFrom(folder, passwordFromEnvironment, report, notice);
}

}  // namespace posix_settings

int32_t loadSettings(Settings& settings, Text&, StartNotice& notice) {
  std::vector<Text> lines;
  settings =
      posix_settings::loadFrom(posix_settings::settingsFolder(),
                               std::getenv(posix_settings::kPasswordVariable), std::cerr, lines);
  notice.warning = true;
  for (const Text& line : lines) {
    if (!notice.text.empty()) notice.text += u'\n';
    notice.text += line;
  }
  return 1;
}
