// history.log in a scratch folder: appending, the folders made for it, the
// turn to history.log.1 at 1 MB, the places it can't be written, and the
// question whether the last cleanup ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/workflow/history_scratch.h"
#include "workflow/history.h"
#include "workflow/history_platform.h"

namespace {

using namespace history_test;

// The platform's line end as bytes; every expected line and the splitting in linesOf use it, so
// these tests match whatever line end history_platform reports.
const std::string kEnd(history_platform::lineEnd());

// elapsedMs defaults to 0, and the rotation tests reuse it as a sequence number to tell records
// apart after a read-back.
HistoryRecord record(std::u16string_view action, std::u16string_view outcome,
                     int64_t elapsedMs = 0) {
  HistoryRecord r;
  r.action = Text(action);
  r.outcome = Text(outcome);
  r.server = u"192.168.10.20";
  r.elapsedMs = elapsedMs;
  return r;
}

// A cleanup record whose line, with its line end, is exactly `bytes` long;
// elapsedMs tells the records apart.
HistoryRecord recordOfLength(int64_t bytes, int64_t sequence) {
  HistoryRecord r = record(history::kCleanupAction, u"cleaned", sequence);
  r.messages = {{5701, u"01000", u""}};
  // Measures the line with an empty message text, so the padding is bytes minus this. For example,
  // with a base of 120 and bytes of 100000, the text gets 99880 'x's; bytes must be at least the
  // base.
  const auto base = static_cast<int64_t>(expectedLine(r, kEnd).size());
  // The padding relies on each 'x' adding exactly one byte to the written line.
  r.messages[0].text = Text(static_cast<std::size_t>(bytes - base), u'x');
  return r;
}

// Splits on kEnd and drops a trailing piece that has no line end, so a cut-short final line is
// never counted as a record.
std::vector<std::string> linesOf(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find(kEnd, start);
    if (end == std::string::npos) break;
    lines.push_back(content.substr(start, end - start));
    start = end + kEnd.size();
  }
  return lines;
}

// Reads a line back through the history parser; -1 marks a line that does not parse, and no
// appended record uses that sequence.
int64_t sequenceOf(const std::string& line) {
  HistoryEntry entry;
  return history::readLine(line, entry) ? entry.record.elapsedMs : -1;
}

TEST(HistoryFile, AppendsOneLinePerRecordMakingTheFolders) {
  ScratchFolder scratch;
  // None of these folders exist yet, and one name is not ASCII, so append must create the whole
  // chain.
  const fs::path folder = scratch.root() / u"用户" / "state" / "kestrun-log-tool";
  const HistoryWriter writer = writerIn(folder);
  const HistoryRecord first = record(history::kInitialiseAction, u"connected", 812);
  HistoryRecord second = record(history::kCleanupAction, u"cleanup-failed", 30012);
  second.messages = {{5069, u"42000", u"ALTER DATABASE statement failed."}};

  // append answers 1 for each record it wrote.
  EXPECT_EQ(writer.append(first), 1);
  EXPECT_EQ(writer.append(second), 1);

  EXPECT_EQ(readAll(folder / "history.log"),
            expectedLine(first, kEnd) + expectedLine(second, kEnd));
  EXPECT_FALSE(fs::exists(folder / "history.log.1"));
}

TEST(HistoryRotation, TurnsTheFullFileIntoTheOlderOne) {
  ScratchFolder scratch;
  const fs::path folder = scratch.root() / "kestrun-log-tool";
  const HistoryWriter writer = writerIn(folder);
  // Ten lines make 1,000,000 bytes, which stays within the limit; an eleventh would pass it.
  constexpr int64_t kLine = 100000;  // ten fit in 1 MB, the eleventh does not
  std::string firstTen;
  for (int64_t n = 1; n <= 10; ++n) {
    ASSERT_EQ(writer.append(recordOfLength(kLine, n)), 1);
    firstTen += expectedLine(recordOfLength(kLine, n), kEnd);
  }
  EXPECT_EQ(fs::file_size(folder / "history.log"), uint64_t(10 * kLine));
  EXPECT_FALSE(fs::exists(folder / "history.log.1"));

  // This record would overflow the file, so the full file becomes history.log.1 and the record
  // starts a fresh history.log.
  ASSERT_EQ(writer.append(recordOfLength(kLine, 11)), 1);
  EXPECT_EQ(readAll(folder / "history.log.1"), firstTen);
  EXPECT_EQ(readAll(folder / "history.log"), expectedLine(recordOfLength(kLine, 11), kEnd));

  // The second turn replaces the older file with records 11 to 20.
  for (int64_t n = 12; n <= 21; ++n) ASSERT_EQ(writer.append(recordOfLength(kLine, n)), 1);
  // When record 21 arrives, history.log holds records 11 to 20 and is full again, so it replaces
  // history.log.1, and records 1 to 10 are gone.
  const std::vector<std::string> older = linesOf(readAll(folder / "history.log.1"));
  ASSERT_EQ(older.size(), 10u);
  EXPECT_EQ(sequenceOf(older.front()), 11);
  EXPECT_EQ(sequenceOf(older.back()), 20);
  const std::vector<std::string> current = linesOf(readAll(folder / "history.log"));
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(sequenceOf(current.back()), 21);
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Only one older file is kept, and no history.log.2 appears.
  EXPECT_EQ(names, (std::vector<std::string>{"history.log", "history.log.1"}));
}

TEST(HistoryRotation, AFileMayReachOneMegabyteButNotPassIt) {
  ScratchFolder scratch;
  const fs::path folder = scratch.root() / "kestrun-log-tool";
  const HistoryWriter writer = writerIn(folder);
  // The limit is inclusive: kFileLimit - 500 plus 500 bytes fills the file exactly with no turn,
  // and only the third record triggers one.
  ASSERT_EQ(writer.append(recordOfLength(history::kFileLimit - 500, 1)), 1);
  ASSERT_EQ(writer.append(recordOfLength(500, 2)), 1);
  EXPECT_EQ(fs::file_size(folder / "history.log"), uint64_t(history::kFileLimit));
  EXPECT_FALSE(fs::exists(folder / "history.log.1"));

  ASSERT_EQ(writer.append(recordOfLength(500, 3)), 1);
  EXPECT_EQ(fs::file_size(folder / "history.log.1"), uint64_t(history::kFileLimit));
  EXPECT_EQ(fs::file_size(folder / "history.log"), 500u);
}

// A failed append answers 0 and leaves every file and folder as it was.
TEST(HistoryFile, WhatCantBeWrittenChangesNothing) {
  ScratchFolder scratch;
  const fs::path& root = scratch.root();
  // Each case below is set up to block one step. The file here sits where a folder must be made.
  // a/history.log is a folder. In b, a folder named history.log.1 blocks the turn of a file left
  // 10 bytes short of the limit. In c, one record is longer than even an empty file may hold.
  writeAll(root / "blocker", "a file where a folder should be");
  fs::create_directories(root / "a" / "history.log");
  fs::create_directories(root / "b" / "history.log.1");
  writeAll(root / "b" / "history.log", std::string(history::kFileLimit - 10, 'x'));
  fs::create_directories(root / "c");
  writeAll(root / "c" / "history.log", expectedLine(record(u"系统初始化", u"connected"), kEnd));

  const HistoryRecord small = record(history::kCleanupAction, u"cleaned");
  const struct {
    const char* name;
    HistoryWriter writer;
    HistoryRecord record;
  } cases[] = {
      {"the folder's parent is a file", writerIn(root / "blocker" / "state" / "kestrun-log-tool"),
       small},
      {"history.log is a folder", writerIn(root / "a"), small},
      {"the full file can't become history.log.1", writerIn(root / "b"), small},
      {"a line longer than the limit", writerIn(root / "c"),
       recordOfLength(history::kFileLimit + 1, 1)},
      {"no folder at all", HistoryWriter(Text(), fixedTime, kNode), small},
      {"a clock that throws",
       HistoryWriter(
           ScratchFolder::textOf(root / "d"),
           []() -> LocalTime { throw std::runtime_error("no clock"); }, kNode),
       small},
  };
  for (const auto& c : cases) {
    // The whole tree is compared before and after each case. The cases share the root, so a stray
    // write in one would also show up in the snapshots of later cases.
    const auto before = contentsOf(root);
    EXPECT_EQ(c.writer.append(c.record), 0) << c.name;
    EXPECT_EQ(contentsOf(root), before) << c.name;
  }
}

// older is written to history.log.1 and current to history.log. cutShort is appended raw, after
// the current file's complete lines.
struct InterruptedCase {
  const char* name;
  std::vector<std::pair<std::u16string_view, std::u16string_view>> older, current;
  std::string cutShort;  // bytes after the current file's records
  bool interrupted;
};

std::string linesFor(const std::vector<std::pair<std::u16string_view, std::u16string_view>>& rs) {
  std::string lines;
  for (const auto& [action, outcome] : rs) lines += expectedLine(record(action, outcome), kEnd);
  return lines;
}

TEST(HistoryInterruptedCleanup, AnswersWhetherTheLastCleanupEnded) {
  constexpr std::u16string_view init = history::kInitialiseAction;
  constexpr std::u16string_view clean = history::kCleanupAction;
  constexpr std::u16string_view started = history::kCleanupStarted;
  // The first 90 bytes of a cleaned line, built without a line end, stand for a write cut off
  // midway.
  const std::string halfOfCleaned = expectedLine(record(clean, u"cleaned"), "").substr(0, 90);
  // The answer turns on the last cleanup record across both files, older file first. A start with
  // no later cleanup record means the cleanup was interrupted. Initialisation records, even from
  // another node, neither end a cleanup nor start one.
  const std::vector<InterruptedCase> cases = {
      {"no history", {}, {}, "", false},
      {"initialisations only", {}, {{init, u"connected"}, {init, u"connect-failed"}}, "", false},
      {"started, nothing after", {}, {{init, u"connected"}, {clean, started}}, "", true},
      {"started and cleaned", {}, {{clean, started}, {clean, u"cleaned"}}, "", false},
      {"started and failed", {}, {{clean, started}, {clean, u"cleanup-failed"}}, "", false},
      {"an initialisation after the start", {}, {{clean, started}, {init, u"connected"}}, "", true},
      {"started again", {}, {{clean, started}, {clean, u"cleaned"}, {clean, started}}, "", true},
      {"the final record cut short", {}, {{clean, started}}, halfOfCleaned, true},
      {"started before the turn", {{clean, started}}, {{init, u"connected"}}, "", true},
      {"ended after the turn", {{clean, started}}, {{clean, u"cleaned"}}, "", false},
      {"ended before the turn",
       {{clean, started}, {clean, u"cleaned"}},
       {{init, u"other-node"}},
       "",
       false},
  };
  for (const InterruptedCase& c : cases) {
    ScratchFolder scratch;
    const fs::path& folder = scratch.root();
    // Files are created only for non-empty lists, so "no history" has neither file.
    if (!c.older.empty()) writeAll(folder / "history.log.1", linesFor(c.older));
    if (!c.current.empty()) writeAll(folder / "history.log", linesFor(c.current) + c.cutShort);
    EXPECT_EQ(lastCleanupInterrupted(ScratchFolder::textOf(folder)), c.interrupted) << c.name;
  }
  // An empty folder text means there is no history, so the answer is false.
  EXPECT_FALSE(lastCleanupInterrupted(Text()));
}

TEST(HistoryInterruptedCleanup, ReadsTheWritersOwnRecords) {
  ScratchFolder scratch;
  const fs::path folder = scratch.root() / "kestrun-log-tool";
  const HistoryWriter writer = writerIn(folder);
  // This round trip checks that the reader accepts the writer's own format and folder, not just
  // lines built by expectedLine.
  ASSERT_EQ(writer.append(record(history::kCleanupAction, history::kCleanupStarted)), 1);
  EXPECT_TRUE(lastCleanupInterrupted(writer.folder()));
  ASSERT_EQ(writer.append(record(history::kCleanupAction, u"cleaned")), 1);
  EXPECT_FALSE(lastCleanupInterrupted(writer.folder()));
}

}  // namespace
