// fitToList and cutToFit against a list whose font gives every character the
// same width: where lines break, the three-line limit, and what is never split.
#include "workflow/line_fit.h"

#include <gtest/gtest.h>

#include <vector>

#include "workflow_fakes.h"

namespace workflow_test {
namespace {

struct FitCase {
  const char* name;
  std::size_t width;  // characters per line
  Text text;
  std::vector<Text> lines;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitToList : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToList, BreaksIntoLinesThatFit) {
  const FitCase& c = GetParam();
  FakeWindow window;
  window.charactersPerLine = c.width;
  const std::vector<Text> lines = fitToList(window, c.text, 3);
  EXPECT_EQ(lines, c.lines);
  for (const Text& line : lines) EXPECT_LE(line.size(), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitToList,
    ::testing::Values(
        FitCase{"FitsAsItStands", 20, u"原因：没有连接", {u"原因：没有连接"}},
        FitCase{"EmptyGivesNoLine", 20, u"  \r\n", {}},
        FitCase{
            "ChineseBreaksAnywhere", 6, u"一二三四五六七八九十", {u"一二三四五六", u"  七八九十"}},
        FitCase{"WordsStayWhole",
                12,
                u"Login failed for user 'sa'.",
                {u"Login failed", u"  for user", u"  'sa'."}},
        // No line starts with closing punctuation; an opening bracket goes down
        // with the word it opens.
        FitCase{
            "ClosingPunctuationStaysUp", 6, u"一二三四五六，七八", {u"一二三四五", u"  六，七八"}},
        FitCase{"OpeningBracketGoesDown", 7, u"一二三四五（ABC）", {u"一二三四五", u"  （ABC）"}},
        // A word longer than half a line is cut where the line ends.
        FitCase{"LongWordIsCut", 8, u"ab Unreachable", {u"ab Unrea", u"  chable"}},
        FitCase{"FourthLineBecomesAnEllipsis",
                5,
                u"一二三四五六七八九十十一十二十三十四",
                {u"一二三四五", u"  六七八", u"  九十…"}},
        FitCase{"ControlCharactersAreBlanks", 40, u"\tfirst\r\nsecond ", {u"first  second"}},
        // U+20BB7 (𠮷) is two units: never split across lines.
        FitCase{
            "SurrogatePairsStayWhole", 4, u"abc\U00020BB7d", {u"abc", u"  \U00020BB7", u"  d"}}),
    [](const ::testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

TEST(CutToFit, KeepsALineThatFitsAndCutsOneThatDoesNot) {
  FakeWindow window;
  window.charactersPerLine = 10;
  EXPECT_EQ(cutToFit(window, u" 日志大小: 1GB"), u" 日志大小: 1GB");
  EXPECT_EQ(cutToFit(window, u" 日志大小: 读不到（查询失败）"), u" 日志大小: 读不…");
  window.charactersPerLine = 0;
  EXPECT_EQ(cutToFit(window, u"abc"), u"a…") << "one character, however narrow the list";
}

// The list is measured a handful of times per line, not once per character.
TEST(FitToList, MeasuresFewTimes) {
  FakeWindow window;
  window.charactersPerLine = 40;
  const std::vector<Text> lines = fitToList(window, Text(1000, u'x'), 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_LE(window.measurements, 3 * 12);
}

}  // namespace
}  // namespace workflow_test
