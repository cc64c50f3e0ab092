#pragma once
// A scratch folder of the history tests, gone after the test, and what a
// folder holds, to show that a failed append changed nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "platform/text.h"
#include "workflow/history.h"

namespace history_test {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
      const fs::path candidate =
          fs::temp_directory_path() / ("klt-history-" + std::to_string(random()));
      std::error_code error;
      if (fs::create_directory(candidate, error)) root_ = candidate;
    }
  }
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& root() const { return root_; }
  static Text textOf(const fs::path& p) { return p.u16string(); }

 private:
  fs::path root_;
};

inline std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void writeAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Every path under the folder with the file's bytes, "<folder>" for a folder.
inline std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(item.path(), folder).generic_string();
    all[name] = item.is_directory() ? "<folder>" : readAll(item.path());
  }
  return all;
}

// A fixed time and node, so that a record's line is known in advance.
inline LocalTime fixedTime() { return {2026, 12, 16, 21, 45, 3, 480}; }
inline const Text kNode = u"PARK-DB1";

inline HistoryWriter writerIn(const fs::path& folder) {
  return {ScratchFolder::textOf(folder), fixedTime, kNode};
}

// The bytes an append of the record writes with the fixed time and node.
inline std::string expectedLine(const HistoryRecord& record, std::string_view lineEnd) {
  return history::lineOf({history::isoTime(fixedTime()), kNode, record}) + std::string(lineEnd);
}

}  // namespace history_test
