// Where history.log lives on Windows, through the process's own environment,
// and the line as Notepad wants it.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <regex>
#include <string>

#include "tests/workflow/history_scratch.h"
#include "workflow/history.h"

namespace {

using namespace history_test;

// Stands in for the process environment with a fixed map. A name not in the map yields nullopt, so
// folderFrom can tell an unset variable from one set to an empty value.
history::Environment environment(std::map<std::string, Text> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<Text> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Each folder is compared as UTF-8 so that a failure prints readable text. An empty LOCALAPPDATA
// gives an empty folder, and so do the Linux-only variables.
TEST(HistoryFolder, FollowsLocalAppData) {
  const struct {
    const char* name;
    std::map<std::string, Text> variables;
    const char16_t* folder;
  } cases[] = {
      {"LOCALAPPDATA set",
       {{"LOCALAPPDATA", u"C:\\Users\\张三\\AppData\\Local"}},
       u"C:\\Users\\张三\\AppData\\Local\\kestrun-log-tool"},
      {"LOCALAPPDATA empty", {{"LOCALAPPDATA", u""}}, u""},
      {"the Linux variables only", {{"XDG_STATE_HOME", u"C:\\s"}, {"HOME", u"C:\\h"}}, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::toUtf8(history::folderFrom(environment(c.variables))), text::toUtf8(c.folder))
        << c.name;
  }
}

// Reads a variable through the wide API. A result of 0 (unset or empty) or one reaching the buffer
// size (too long, the result then being the size needed) counts as absent.
std::optional<std::wstring> variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  if (length == 0 || length >= 32768) return std::nullopt;
  return std::wstring(value, length);
}

TEST(HistoryFolder, TheProcessWriterWritesUnderLocalAppData) {
  ScratchFolder scratch;
  const fs::path local = scratch.root() / u"本地";
  const std::optional<std::wstring> old = variable(L"LOCALAPPDATA");
  // The writer takes its folder while being constructed, so LOCALAPPDATA is changed just around
  // that line. Passing nullptr when it was unset before deletes it again.
  SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
  const HistoryWriter writer;
  SetEnvironmentVariableW(L"LOCALAPPDATA", old ? old->c_str() : nullptr);

  const fs::path folder = local / "kestrun-log-tool";
  EXPECT_EQ(writer.folder(), ScratchFolder::textOf(folder));
  HistoryRecord r;
  r.action = u"系统初始化";
  r.outcome = u"connected";
  ASSERT_EQ(writer.append(r), 1);
  ASSERT_EQ(writer.append(r), 1);

  // Lines end in CR LF, which every Notepad shows as a break.
  const std::string content = readAll(folder / "history.log");
  const std::size_t first = content.find("\r\n");
  ASSERT_NE(first, std::string::npos);
  // Two equal lines, each ending in CR LF: if the first CR is at 100, each line is 102 bytes and
  // the file is 204.
  EXPECT_EQ(content.size(), 2 * (first + 2));
  // The first LF is the one right after the first CR, so no bare LF comes before it.
  EXPECT_EQ(content.find('\n'), first + 1);
  HistoryEntry entry;
  ASSERT_TRUE(history::readLine(content.substr(0, first), entry));
  const std::optional<std::wstring> computer = variable(L"COMPUTERNAME");
  ASSERT_TRUE(computer.has_value());
  // The node is the computer name, widened unit by unit into Text.
  EXPECT_EQ(entry.node, Text(computer->begin(), computer->end()));
  EXPECT_TRUE(std::regex_match(text::toUtf8(entry.time),
                               std::regex(R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << text::toUtf8(entry.time);
}

}  // namespace
