// Where history.log lives on Linux, the modes of what the writer makes, and the
// clock's offset from UTC, through the process's own environment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "tests/workflow/history_scratch.h"
#include "tests/workflow/history_variable_posix.h"
#include "workflow/history.h"

namespace {

using namespace history_test;

// Wraps a fixed map as a history::Environment. A name missing from the map answers nullopt, which
// differs from a name set to empty text, and the cases below use both.
history::Environment environment(std::map<std::string, Text> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<Text> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// An absolute XDG_STATE_HOME wins. An empty or relative one falls back to HOME/.local/state. An
// empty or missing HOME yields an empty folder text, and LOCALAPPDATA plays no part.
TEST(HistoryFolder, FollowsXdgStateHomeElseHome) {
  const struct {
    const char* name;
    std::map<std::string, Text> variables;
    const char16_t* folder;
  } cases[] = {
      {"XDG_STATE_HOME set", {{"XDG_STATE_HOME", u"/s"}, {"HOME", u"/h"}}, u"/s/kestrun-log-tool"},
      {"XDG_STATE_HOME alone", {{"XDG_STATE_HOME", u"/s"}}, u"/s/kestrun-log-tool"},
      {"XDG_STATE_HOME unset", {{"HOME", u"/h"}}, u"/h/.local/state/kestrun-log-tool"},
      {"XDG_STATE_HOME empty",
       {{"XDG_STATE_HOME", u""}, {"HOME", u"/h"}},
       u"/h/.local/state/kestrun-log-tool"},
      {"XDG_STATE_HOME relative, which XDG says to ignore",
       {{"XDG_STATE_HOME", u"state"}, {"HOME", u"/h"}},
       u"/h/.local/state/kestrun-log-tool"},
      {"a Chinese home", {{"HOME", u"/home/张三"}}, u"/home/张三/.local/state/kestrun-log-tool"},
      {"HOME empty", {{"HOME", u""}}, u""},
      {"neither", {{"LOCALAPPDATA", u"/l"}}, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::toUtf8(history::folderFrom(environment(c.variables))), text::toUtf8(c.folder))
        << c.name;
  }
}

HistoryRecord initialisation() {
  HistoryRecord r;
  r.action = u"系统初始化";
  r.server = u"127.0.0.1";
  r.outcome = u"connected";
  return r;
}

// Keeps only the permission bits, since 07777 strips the file type. It answers 0 if stat fails, a
// mode no check here expects.
mode_t modeOf(const fs::path& p) {
  struct stat info {};
  return ::stat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(HistoryFolder, TheProcessWriterMakesPrivateFoldersAndFile) {
  ScratchFolder scratch;
  ::chmod(scratch.root().c_str(), 0755);
  // The kernel's hostname file ends in a newline, hence the added newline when the node is
  // compared.
  const std::string hostname = readAll("/proc/sys/kernel/hostname");
  for (const bool xdg : {true, false}) {
    const fs::path base = scratch.root() / (xdg ? "xdg" : "home");
    const ScopedVariable state(
        "XDG_STATE_HOME",
        xdg ? std::optional<std::string>((base / "state").string()) : std::nullopt);
    const ScopedVariable home("HOME", base.string());
    // A default-built writer takes its folder from the process environment set just above.
    const HistoryWriter writer;
    const fs::path folder =
        xdg ? base / "state" / "kestrun-log-tool" : base / ".local" / "state" / "kestrun-log-tool";
    EXPECT_EQ(writer.folder(), ScratchFolder::textOf(folder));
    ASSERT_EQ(writer.append(initialisation()), 1);

    // Every folder the writer made is the user's alone; the one it found stays.
    EXPECT_EQ(modeOf(scratch.root()), 0755u);
    // This walks from the deepest folder up to, but not including, the scratch root. For xdg, that
    // covers xdg, state and kestrun-log-tool. For home, it covers home, .local, state and
    // kestrun-log-tool.
    for (fs::path made = folder; made != scratch.root(); made = made.parent_path()) {
      EXPECT_EQ(modeOf(made), 0700u) << made;
    }
    EXPECT_EQ(modeOf(folder / "history.log"), 0600u);

    const std::string content = readAll(folder / "history.log");
    ASSERT_FALSE(content.empty());
    // On Linux a record ends in a lone '\n', exactly once, at the very end.
    EXPECT_EQ(content.find('\r'), std::string::npos);
    EXPECT_EQ(content.find('\n'), content.size() - 1);
    HistoryEntry entry;
    ASSERT_TRUE(history::readLine(content.substr(0, content.size() - 1), entry));
    EXPECT_EQ(text::toUtf8(entry.node) + "\n", hostname);
    // The time is local, to the second, with a signed hours:minutes offset from UTC.
    EXPECT_TRUE(std::regex_match(text::toUtf8(entry.time),
                                 std::regex(R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << text::toUtf8(entry.time);
  }
}

TEST(HistoryFolder, AFolderWithoutWritePermissionGetsNothing) {
  // 0500 lets the user list and enter the folder but not write in it. The folder is checked both
  // directly and as the parent of folders that append would make, and it must stay empty either
  // way. Its mode is restored at the end so the scratch folder can be removed.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes in every folder";
  ScratchFolder scratch;
  const fs::path locked = scratch.root() / "locked";
  fs::create_directory(locked);
  ::chmod(locked.c_str(), 0500);
  for (const fs::path& folder : {locked, locked / "state" / "kestrun-log-tool"}) {
    EXPECT_EQ(writerIn(folder).append(initialisation()), 0) << folder;
    EXPECT_EQ(fs::directory_iterator(locked), fs::directory_iterator()) << folder;
  }
  ::chmod(locked.c_str(), 0700);
}

// POSIX TZ strings give the offset to add to local time to reach UTC, so "CST-8" is 480 minutes
// ahead of UTC and "NST+3:30" is 210 behind.
TEST(HistoryClock, GivesTheZonesOffsetFromUtc) {
  const struct {
    const char* zone;
    int32_t offsetMinutes;
  } cases[] = {{"CST-8", 480}, {"NST+3:30", -210}, {"NPT-5:45", 345}, {"UTC0", 0}};
  for (const auto& c : cases) {
    const ScopedVariable zone("TZ", c.zone);
    ::tzset();
    const LocalTime now = history::localNow();
    EXPECT_EQ(now.utcOffsetMinutes, c.offsetMinutes) << c.zone;
    // A sanity check that a real current date came back, not a zeroed one.
    EXPECT_GE(now.year, 2024) << c.zone;
  }
  ::tzset();  // the zone of the process again
}

}  // namespace
