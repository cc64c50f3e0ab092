#pragma once
// The file system as the history needs it (history_platform_posix.cpp,
// history_platform_win32.cpp). Paths are Text: UTF-8 on Linux, UTF-16 on
// Windows, where a user's folder may have a Chinese name.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace history_platform {

bool isSeparator(char16_t c);
// What ends a line: "\r\n" on Windows, where an older Notepad shows a bare
// "\n" as no break at all.
std::string_view lineEnd();
// The folder's path joined with a name inside it.
Text pathIn(const Text& folder, TextView name);
// Makes one folder (mode 700 on Linux); its parent must exist.
void makeFolder(const Text& path);
bool isFolder(const Text& path);
// The size of a regular file: 0 when there is none, -1 when the path is
// something else or can't be read.
int64_t fileSize(const Text& path);
// Renames `from` to `to`, replacing `to`.
bool replaceFile(const Text& from, const Text& to);
// Appends the bytes to the file, made (mode 600 on Linux) when missing. On
// failure the file is as it was, or gone again when this call made it.
bool appendBytes(const Text& path, std::string_view bytes);
// The last `most` bytes of the file (all of a smaller one); empty when there
// is no file or it can't be read.
std::string readTail(const Text& path, int64_t most);

}  // namespace history_platform
