// The history's files, folder, clock and node name on Windows.
#include <windows.h>

#include "platform/handles_win32.h"
#include "workflow/history.h"
#include "workflow/history_platform.h"

namespace {

// Windows wchar_t is 16 bits like char16_t, so the text's own buffer is passed as is. The pointer
// is valid only while `t` lives.
const wchar_t* wide(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }

Text fromWide(const wchar_t* w, std::size_t length) {
  return {reinterpret_cast<const char16_t*>(w), length};
}

// Wraps SetFilePointerEx and, when asked, reports the position reached. For FILE_END with offset
// 0, that position is the file's size.
bool seek(HANDLE file, int64_t offset, DWORD from, int64_t* position = nullptr) {
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER reached{};
  if (!SetFilePointerEx(file, distance, &reached, from)) return false;
  if (position != nullptr) *position = reached.QuadPart;
  return true;
}

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // Each WriteFile call takes at most 0x10000000 bytes, so the count always fits a DWORD.
    // Partial writes are resumed from where they stopped, and a write of 0 counts as failure so
    // the loop cannot spin forever.
    const DWORD chunk = bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

namespace history_platform {

// Either slash is accepted when paths are split, but pathIn always joins with a backslash.
bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::string_view lineEnd() { return "\r\n"; }

Text pathIn(const Text& folder, TextView name) { return folder + u"\\" + Text(name); }

void makeFolder(const Text& path) { CreateDirectoryW(wide(path), nullptr); }

bool isFolder(const Text& path) {
  const DWORD attributes = GetFileAttributesW(wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int64_t fileSize(const Text& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // A missing file counts as size 0 and a folder as -1. The size is joined from its two 32-bit
  // halves, so high 1 and low 5 give 4294967301.
  if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data)) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
}

bool replaceFile(const Text& from, const Text& to) {
  return MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool appendBytes(const Text& path, std::string_view bytes) {
  // No write sharing: a second writer waits its turn by failing, never interleaves.
  win32::File file(CreateFileW(wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  // OPEN_ALWAYS creates a missing file, and after success the last error is ERROR_ALREADY_EXISTS
  // only if the file was there. It must be read at once, before another call changes it.
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  int64_t end = 0;
  // There is no append mode here, so the end is found by seeking. The end is also kept so that a
  // failed write can be cut back to it.
  if (seek(file.get(), 0, FILE_END, &end) && writeAll(file.get(), bytes)) return true;
  // A line cut short would spoil the file's last line: take it back.
  if (made) {
    file.reset();
    DeleteFileW(wide(path));
  } else if (seek(file.get(), end, FILE_BEGIN)) {
    SetEndOfFile(file.get());
  }
  return false;
}

std::string readTail(const Text& path, int64_t most) {
  // Opening with read, write and delete sharing lets the tail be read while a writer holds the
  // file.
  const win32::File file(CreateFileW(wide(path), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) return {};
  const int64_t start = size.QuadPart > most ? size.QuadPart - most : 0;
  if (!seek(file.get(), start, FILE_BEGIN)) return {};
  // The buffer is sized for the bytes after `start`: 30 for a 100-byte file and most 30. If the
  // file shrinks meanwhile, a read of 0 ends the loop and the buffer is cut to what was filled.
  std::string bytes(static_cast<std::size_t>(size.QuadPart - start), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    DWORD read = 0;
    const std::size_t left = bytes.size() - filled;
    const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
    if (!ReadFile(file.get(), bytes.data() + filled, chunk, &read, nullptr)) return {};
    if (read == 0) break;
    filled += read;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace history_platform

namespace history {

Text folderFrom(const Environment& environment) {
  // Only LOCALAPPDATA is consulted; if it is unset or empty there is no folder, and an empty Text
  // is returned.
  const std::optional<Text> local = environment("LOCALAPPDATA");
  if (local && !local->empty()) return *local + u"\\kestrun-log-tool";
  return {};
}

Environment processEnvironment() {
  return [](const char* name) -> std::optional<Text> {
    const Text variable = text::fromUtf8(name);
    // With no buffer, the call answers the size needed, terminator included: 4 for "abc". An
    // answer of 0 means unset only when the error says so; otherwise the variable is taken as set
    // but empty.
    const DWORD needed = GetEnvironmentVariableW(wide(variable), nullptr, 0);
    if (needed == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return Text();
    }
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide(variable), value.data(), needed);
    // On success the second call answers the length without the terminator, 3 for "abc". A length
    // at least `needed` means the value grew between the two calls, and it is then reported as
    // unset.
    if (length == 0 || length >= needed) return std::nullopt;
    return fromWide(value.data(), length);
  };
}

LocalTime localNow() {
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  SYSTEMTIME local{};
  FILETIME utcFile{};
  FILETIME localFile{};
  // The offset is found by turning the UTC and local times into FILETIME ticks and subtracting
  // them; any failed conversion gives a default LocalTime.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !SystemTimeToFileTime(&utc, &utcFile) || !SystemTimeToFileTime(&local, &localFile)) {
    return {};
  }
  const auto ticks = [](const FILETIME& f) {
    return static_cast<int64_t>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  };
  constexpr int64_t kTicksPerMinute = 60LL * 10000000LL;  // FILETIME counts 100 ns
  // At UTC+8 the ticks differ by 8 × 60 × 10000000 × 60, which divides to 480 minutes.
  return {local.wYear,
          local.wMonth,
          local.wDay,
          local.wHour,
          local.wMinute,
          local.wSecond,
          static_cast<int32_t>((ticks(localFile) - ticks(utcFile)) / kTicksPerMinute)};
}

Text nodeName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // `length` goes in as the buffer size and comes back as the name's length without its
  // terminator.
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &length)) return {};
  return fromWide(name, length);
}

}  // namespace history
