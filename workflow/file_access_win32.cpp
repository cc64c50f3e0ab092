// Windows file access: the paths are used as they stand, drive letters
// included (T: and U: are the cluster disks).
#include <windows.h>

#include <string>

#include "platform/handles_win32.h"
#include "workflow/file_access.h"
#include "workflow/text_file.h"

namespace {

const wchar_t* wide(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }

// UTF-8 by the system's own conversion: no flags, so an invalid sequence
// becomes U+FFFD and a UTF-8 mark stays as U+FEFF.
Text fromUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, out.data(), units);
  return Text(reinterpret_cast<const char16_t*>(out.data()), out.size());
}

}  // namespace

bool SystemFileAccess::fileExists(const Text& path) const {
  if (path.empty()) return false;
  Text p = path;
  // "T:\dir\" names the folder "T:\dir", but "T:\" stays the root of T:.
  if (p.size() > 1 && p.back() == u'\\' && p[p.size() - 2] != u':') p.pop_back();
  return GetFileAttributesW(wide(p)) != INVALID_FILE_ATTRIBUTES;
}

Text SystemFileAccess::readTextFile(const Text& path) const {
  const win32::File file(CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  // The length is taken by seeking to the end, as a signed 32-bit number.
  const DWORD end = SetFilePointer(file.get(), 0, nullptr, FILE_END);
  const auto length = static_cast<int32_t>(end);
  if (end == INVALID_SET_FILE_POINTER || length <= 0) return {};
  if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) != 0) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  DWORD read = 0;
  if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(length), &read, nullptr) ||
      read != static_cast<DWORD>(length)) {
    return {};
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return decodeTextFile(bytes);  // UTF-16 little-endian after its mark
  }
  return fromUtf8(std::string_view(bytes).substr(0, bytes.find('\0')));
}
