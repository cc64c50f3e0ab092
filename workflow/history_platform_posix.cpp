// The history's files, folder, clock and node name on Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "workflow/history.h"
#include "workflow/history_platform.h"

namespace {

// POSIX paths are byte strings, so each UTF-16 path is handed to the system calls as UTF-8.
std::string native(const Text& path) { return text::toUtf8(path); }

// Owns one descriptor and closes it on destruction; a negative value, such as a failed open, is
// never closed. Copying is deleted so that no descriptor is closed twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A write may take fewer bytes than asked, so the loop drops what was written and retries the
// rest; for 10 bytes with a first write of 6, the second call gets the last 4. A call cut off by a
// signal (EINTR) is retried, while any other error or a write of zero bytes gives false.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

namespace history_platform {

bool isSeparator(char16_t c) { return c == u'/'; }

std::string_view lineEnd() { return "\n"; }

Text pathIn(const Text& folder, TextView name) { return folder + u"/" + Text(name); }

void makeFolder(const Text& path) { ::mkdir(native(path).c_str(), 0700); }

bool isFolder(const Text& path) {
  struct stat info {};
  return ::stat(native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t fileSize(const Text& path) {
  struct stat info {};
  // A missing file counts as size 0, so a history not yet written reads as empty. Any other stat
  // failure, and anything but a regular file, gives -1.
  if (::stat(native(path).c_str(), &info) != 0) return errno == ENOENT ? 0 : -1;
  return S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : -1;
}

bool replaceFile(const Text& from, const Text& to) {
  return std::rename(native(from).c_str(), native(to).c_str()) == 0;
}

bool appendBytes(const Text& path, std::string_view bytes) {
  const std::string name = native(path);
  bool made = false;
  // The file is opened without O_CREAT first. Only when it is missing is it created with O_EXCL,
  // so `made` is true only when this call created it. If another process creates it in between,
  // the exclusive open fails and the call returns false.
  int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    made = fd >= 0;
  }
  const Descriptor file(fd);
  if (file.get() < 0) return false;
  struct stat info {};
  // The size is recorded before writing. With O_APPEND the write starts there, so truncating back
  // to st_size removes exactly the partial bytes.
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (writeAll(file.get(), bytes)) return true;
  // A line cut short would spoil the file's last line: take it back.
  if (made) {
    ::unlink(name.c_str());
  } else if (::ftruncate(file.get(), info.st_size) != 0) {
    return false;
  }
  return false;
}

std::string readTail(const Text& path, int64_t most) {
  const Descriptor file(::open(native(path).c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // Reading starts `most` bytes before the end. For a 100-byte file and most 30, start is 70; a
  // file no larger than `most` is read whole. Any failure gives an empty string, the same as an
  // empty file.
  const int64_t start = info.st_size > most ? info.st_size - most : 0;
  if (::lseek(file.get(), static_cast<off_t>(start), SEEK_SET) < 0) return {};
  std::string bytes;
  char buffer[16384];
  while (static_cast<int64_t>(bytes.size()) < most) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // Reads come in 16384-byte pieces and the file may grow while being read, so the total can pass
  // `most`; the surplus at the end is cut off.
  if (static_cast<int64_t>(bytes.size()) > most) bytes.resize(static_cast<std::size_t>(most));
  return bytes;
}

}  // namespace history_platform

namespace history {

Text folderFrom(const Environment& environment) {
  // A relative XDG path is invalid and ignored, as the XDG rules say.
  const std::optional<Text> state = environment("XDG_STATE_HOME");
  if (state && !state->empty() && state->front() == u'/') return *state + u"/kestrun-log-tool";
  const std::optional<Text> home = environment("HOME");
  if (home && !home->empty()) return *home + u"/.local/state/kestrun-log-tool";
  return {};
}

// The variable is read each time the returned function is called. An unset one gives nullopt, and
// one set to nothing gives empty Text.
Environment processEnvironment() {
  return [](const char* name) -> std::optional<Text> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return text::fromUtf8(value);
  };
}

LocalTime localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return {};
  // tm_year counts from 1900 and tm_mon from 0. tm_gmtoff is in seconds east of UTC, so UTC+8
  // gives 28800 / 60 = 480 minutes.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int32_t>(local.tm_gmtoff / 60)};
}

Text nodeName() {
  char name[HOST_NAME_MAX + 1] = {};
  // Passing one byte less than the buffer keeps its last byte zero, so even a truncated name stays
  // terminated.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return text::fromUtf8(name);
}

}  // namespace history
