// The operator guide's section for support (docs/使用说明.md): its example line is a
// record exactly as the writer writes it, and the place it names is this build's.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text.h"
#include "tests/docs/guide_blocks.h"
#include "workflow/history.h"
#include "workflow/history_platform.h"

namespace {

TEST(HistoryGuide, TheExampleLineIsARecordAsTheToolWritesIt) {
  const std::string example = guidetest::blockWith(
      guidetest::fencedBlocks(guidetest::readFile(guidetest::guidePath()), "json"), "\"time\"");
  ASSERT_FALSE(example.empty()) << "one ```json block with a record in " << guidetest::guidePath();
  ASSERT_EQ(example.find('\n'), example.size() - 1) << "one line:\n" << example;
  const std::string line = example.substr(0, example.size() - 1);

  HistoryEntry entry;
  ASSERT_TRUE(history::readLine(line, entry)) << line;
  EXPECT_EQ(history::lineOf(entry), line);
  EXPECT_FALSE(entry.record.messages.empty()) << "the example shows a server message";
}

TEST(HistoryGuide, NamesThePlaceOfTheFileOnThisBuild) {
  // The guide writes the folders as an operator types them.
  const Text folder = history::folderFrom([](const char* name) -> std::optional<Text> {
    const std::string variable = name;
    if (variable == "HOME") return u"~";
    if (variable == "LOCALAPPDATA") return u"%LOCALAPPDATA%";
    return std::nullopt;
  });
  ASSERT_FALSE(folder.empty());
  const std::string file = text::toUtf8(history_platform::pathIn(folder, u"history.log"));
  EXPECT_NE(guidetest::readFile(guidetest::guidePath()).find(file), std::string::npos) << file;
}

}  // namespace
