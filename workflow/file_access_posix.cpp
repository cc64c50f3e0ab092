// POSIX file access: "X:\dir\file" names <folder of drive X>/dir/file. A drive
// letter without a folder in the settings does not exist; paths without a
// drive letter are used relative to the working folder.
#include <sys/stat.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/ascii_case.h"
#include "workflow/file_access.h"
#include "workflow/text_file.h"

namespace {

bool isDriveLetter(char16_t c) {
  const char16_t upper = text::upperAscii(c);
  return upper >= u'A' && upper <= u'Z';
}

std::optional<std::string> nativePath(const DriveFolders& drives, Text path) {
  if (path.empty()) return std::nullopt;
  // "T:\dir\" names the folder "T:\dir", but "T:\" stays the root of T:.
  if (path.size() > 1 && path.back() == u'\\' && path[path.size() - 2] != u':') path.pop_back();
  std::string prefix;
  if (path.size() >= 2 && path[1] == u':' && isDriveLetter(path[0])) {
    const auto folder = drives.find(text::upperAscii(path[0]));
    if (folder == drives.end() || folder->second.empty()) return std::nullopt;
    prefix = folder->second;
    path.erase(0, 2);
    if (path.empty() || path.front() != u'\\') path.insert(path.begin(), u'\\');
  }
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  return prefix + text::toUtf8(path);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool SystemFileAccess::fileExists(const Text& path) const {
  const auto native = nativePath(drives_, path);
  struct stat info {};
  return native && ::stat(native->c_str(), &info) == 0;
}

Text SystemFileAccess::readTextFile(const Text& path) const {
  const auto native = nativePath(drives_, path);
  if (!native) return {};
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(native->c_str(), "rb"));
  if (!file) return {};
  // The length is taken by seeking to the end, as a signed 32-bit number.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return {};
  const long length = std::ftell(file.get());
  if (length <= 0 || length > std::numeric_limits<int32_t>::max()) return {};
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return {};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
  return decodeTextFile(bytes);
}
