// history.log: appending a record, turning the full file into history.log.1,
// and reading back whether the last cleanup ended.
#include "workflow/history.h"

#include <optional>

#include "workflow/history_platform.h"

namespace {

using namespace history_platform;

constexpr TextView kFileName = u"history.log";
constexpr TextView kOlderFileName = u"history.log.1";

// The folder and its missing parents. A parent that can't be made leaves the
// rest unmade, so an unwritable place gets nothing.
bool makeFolders(const Text& folder) {
  if (isFolder(folder)) return true;
  for (std::size_t i = 1; i < folder.size(); ++i) {
    if (isSeparator(folder[i]) && !isSeparator(folder[i - 1])) makeFolder(folder.substr(0, i));
  }
  makeFolder(folder);
  return isFolder(folder);
}

// Whether the last cleanup record of the text is cleanup-started; nullopt when
// it holds none. Lines that are not records (one cut short by a crash, the
// part of a line before a tail's start) are passed over.
std::optional<bool> lastCleanupStarted(std::string_view lines) {
  std::size_t end = lines.size();
  while (end > 0) {
    const std::size_t start = lines.rfind('\n', end - 1);
    const std::size_t first = start == std::string_view::npos ? 0 : start + 1;
    std::string_view line = lines.substr(first, end - first);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    HistoryEntry entry;
    if (history::readLine(line, entry) && entry.record.action == history::kCleanupAction) {
      return entry.record.outcome == history::kCleanupStarted;
    }
    end = first == 0 ? 0 : first - 1;
  }
  return std::nullopt;
}

}  // namespace

HistoryWriter::HistoryWriter()
    : HistoryWriter(history::folderFrom(history::processEnvironment()), history::localNow,
                    history::nodeName()) {}

HistoryWriter::HistoryWriter(Text folder, history::Clock clock, Text node)
    : folder_(std::move(folder)), clock_(std::move(clock)), node_(std::move(node)) {}

int32_t HistoryWriter::append(const HistoryRecord& record) const try {
  if (folder_.empty()) return 0;
  const HistoryEntry entry{history::isoTime(clock_ ? clock_() : LocalTime{}), node_, record};
  const std::string line = history::lineOf(entry) + std::string(lineEnd());
  const auto length = static_cast<int64_t>(line.size());
  // A line that alone would pass the limit is not kept: no file may pass it.
  if (length > history::kFileLimit || !makeFolders(folder_)) return 0;
  const Text current = pathIn(folder_, kFileName);
  const int64_t size = fileSize(current);
  if (size < 0) return 0;
  if (size + length > history::kFileLimit &&
      !replaceFile(current, pathIn(folder_, kOlderFileName))) {
    return 0;
  }
  return appendBytes(current, line) ? 1 : 0;
} catch (...) {
  return 0;  // what a container or the clock can throw: the history is only lost
}

bool lastCleanupInterrupted(const Text& folder) try {
  if (folder.empty()) return false;
  for (const TextView name : {kFileName, kOlderFileName}) {
    const std::optional<bool> started =
        lastCleanupStarted(readTail(pathIn(folder, name), history::kFileLimit));
    if (started) return *started;
  }
  return false;
} catch (...) {
  return false;
}
