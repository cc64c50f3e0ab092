// The guide's command for support on Linux shows the last five records of the
// file the tool writes, with XDG_STATE_HOME set and without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/docs/guide_blocks.h"
#include "tests/workflow/history_scratch.h"
#include "tests/workflow/history_variable_posix.h"
#include "workflow/history.h"

namespace {

using namespace history_test;

// Closes the popen stream with pclose when the unique_ptr leaves scope, early returns included.
struct PipeCloser {
  void operator()(FILE* f) const { ::pclose(f); }
};

// Runs the commands through the shell and gathers all of their standard output. A failed popen
// gives an empty string, which then reads as no records.
std::string outputOf(const std::string& commands) {
  const std::unique_ptr<FILE, PipeCloser> pipe(::popen(commands.c_str(), "r"));
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  // fread returns 0 at the end or on error, which ends the loop; each partial read is appended as
  // it comes.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    out.append(buffer, n);
  }
  return out;
}

TEST(HistoryGuide, TheTailCommandShowsTheLastFiveRecords) {
  const std::string command = guidetest::blockWith(
      guidetest::fencedBlocks(guidetest::readFile(guidetest::guidePath()), "sh"), "history.log");
  ASSERT_FALSE(command.empty()) << "one ```sh block naming history.log";
  // Runs once with XDG_STATE_HOME set and once unset. HOME always points into the scratch folder,
  // so the user's own files are not touched.
  for (const bool xdg : {true, false}) {
    ScratchFolder scratch;
    const std::string root = scratch.root().string();
    const ScopedVariable home("HOME", root + "/home");
    const ScopedVariable state("XDG_STATE_HOME",
                               xdg ? std::optional<std::string>(root + "/state") : std::nullopt);
    // Built inside the scope of both variables, so it takes its folder from them.
    const HistoryWriter writer;
    // Seven records told apart by elapsedMs 1 to 7, so a tail of five must show 3 to 7.
    for (int64_t n = 1; n <= 7; ++n) {
      HistoryRecord r;
      r.action = u"系统初始化";
      r.outcome = u"connected";
      r.elapsedMs = n;
      ASSERT_EQ(writer.append(r), 1);
    }
    const std::string shown = outputOf(command);
    std::vector<int64_t> shownRecords;
    // Splits on LF; any text after the last LF is not read as a record.
    for (std::size_t start = 0, end = 0; (end = shown.find('\n', start)) != std::string::npos;
         start = end + 1) {
      HistoryEntry entry;
      EXPECT_TRUE(history::readLine(shown.substr(start, end - start), entry));
      shownRecords.push_back(entry.record.elapsedMs);
    }
    EXPECT_EQ(shownRecords, (std::vector<int64_t>{3, 4, 5, 6, 7})) << (xdg ? "XDG" : "HOME");
  }
}

}  // namespace
