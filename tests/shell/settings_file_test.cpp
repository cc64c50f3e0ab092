// The settings file's lines, as both platforms read them: comments, marks,
// trimming, and a problem for every line the tool can't use.
#include "shell/settings/settings_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "workflow/text_file.h"

namespace {

using namespace std::string_literals;

struct Outcome {
  std::map<Text, Text> values;
  std::vector<Text> problems;
};

// Keys as the readers give them: one that takes any value, one with a fixed
// set of values, one that is refused.
Outcome readBytes(const std::string& bytes) {
  Outcome out;
  const std::vector<settings_file::Key> keys = {
      {u"name",
       [&out](const Text& value, Text&) -> int32_t {
         out.values[u"name"] = value;
         return 1;
       }},
      {u"colour",
       [&out](const Text& value, Text& why) -> int32_t {
         if (value != u"red" && value != u"blue") {
           why = u"colour must be red or blue";
           return 0;
         }
         out.values[u"colour"] = value;
         return 1;
       }},
      {u"secret", nullptr, u"secret is not read from this file"},
  };
  out.problems = settings_file::read(decodeWholeTextFile(bytes), u"f.ini", keys);
  return out;
}

TEST(SettingsFile, ValuesEndAtAnInlineCommentAndAreTrimmed) {
  const struct {
    const char* line;
    const char16_t* value;
  } cases[] = {
      {"name=/mnt/cluster-t      ; the folder for drive T:", u"/mnt/cluster-t"},
      {"name = a b\t# note", u"a b"},
      {"  name\t=\t a b \t", u"a b"},
      {"name=a;b#c", u"a;b#c"},       // no blank before: part of the value
      {"name = x ;one ; two", u"x"},  // the first comment ends it
      {"name = 0571-8888 6666", u"0571-8888 6666"},
      {"name = \xE4\xB8\xAD ; UTF-8", u"\u4E2D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome out = readBytes(std::string(c.line) + "\r\n");
    EXPECT_EQ(out.values.at(u"name"), c.value);
    EXPECT_TRUE(out.problems.empty()) << text::toUtf8(out.problems.front());
  }
}

// The bytes of `ascii` as UTF-16, little- or big-endian, after its mark.
std::string utf16(const std::string& ascii, bool bigEndian) {
  std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
  for (const char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return bytes;
}

TEST(SettingsFile, MarksCommentsSectionsAndLineEndsAreSkipped) {
  const std::string body =
      "# a comment\n; another\n[kestrun]\n  [ two words ]  \n[] ; none\n\n   \nname = x\n"
      "colour = red";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", body},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + body},
      {"UTF-8 mark before a key", "\xEF\xBB\xBFname = x\r\ncolour = red\r\n"},
      {"UTF-16LE with its mark", utf16("name = x\r\ncolour = red\r\n", false)},
      {"UTF-16BE with its mark", utf16("[kestrun]\r\nname = x\r\ncolour = red\r\n", true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome out = readBytes(c.bytes);
    EXPECT_EQ(out.values, (std::map<Text, Text>{{u"name", u"x"}, {u"colour", u"red"}}));
    EXPECT_TRUE(out.problems.empty()) << text::toUtf8(out.problems.front());
  }
}

TEST(SettingsFile, EveryLineThatCannotBeUsedIsAProblemNamingFileAndLine) {
  const Outcome out = readBytes(
      "broken\n"                   // 1
      "name ; = x\n"               // 2: the '=' is in the comment
      "= x\n"                      // 3
      "size = 3\n"                 // 4
      "secret = hunter2\n"         // 5
      "colour = green\n"           // 6
      "name = ; only a comment\n"  // 7
      "name = first\n"             // 8
      "name = second\n"            // 9
      "colour = red\n"             // 10: line 6 was refused, so this one counts
      "Name = x\n"                 // 11: keys are case-sensitive
      "[x]name=v\n"                // 12: not a section line
      "[name = v\n"                // 13
      "[a]]\n"                     // 14
      "[a] ; a section\n"          // a section and a comment
      "name\0 = v\n"               // 16: a zero byte
      "secret = hunter2\n"         // 17: still read after the zero byte
      "# a\0b\n"s);                // 18: even in a comment
  const auto line = [](int number, const char16_t* what) {
    return u"设置文件 f.ini 第 " + text::decimal(number) + u" 行：" + what;
  };
  EXPECT_EQ(out.problems, (std::vector<Text>{
                              line(1, u"不是“名称 = 值”的格式"),
                              line(2, u"不是“名称 = 值”的格式"),
                              line(3, u"“=”前面没有设置项的名称"),
                              line(4, u"未知的设置项 size"),
                              line(5, u"secret is not read from this file"),
                              line(6, u"colour must be red or blue"),
                              line(7, u"name 没有值"),
                              line(9, u"name 已在第 8 行设置过"),
                              line(11, u"未知的设置项 Name"),
                              line(12, u"以 [ 开头的行只能是节名，写成 [名称]"),
                              line(13, u"以 [ 开头的行只能是节名，写成 [名称]"),
                              line(14, u"以 [ 开头的行只能是节名，写成 [名称]"),
                              line(16, u"含有零字节，请把文件保存为 UTF-8 编码"),
                              line(17, u"secret is not read from this file"),
                              line(18, u"含有零字节，请把文件保存为 UTF-8 编码"),
                          }));
  EXPECT_EQ(out.values, (std::map<Text, Text>{{u"name", u"first"}, {u"colour", u"red"}}));
  for (const Text& p : out.problems) EXPECT_EQ(p.find(u"hunter2"), Text::npos);
}

TEST(SettingsFile, AFileOfOtherBytesIsNotPassedOverInSilence) {
  // UTF-16 without a mark: every line holds zero bytes.
  const Outcome out = readBytes(std::string("n\0a\0m\0e\0=\0x\0\n\0c\0=\0r\0", 20));
  EXPECT_EQ(out.problems, (std::vector<Text>{
                              u"设置文件 f.ini 第 1 行：含有零字节，请把文件保存为 UTF-8 编码",
                              u"设置文件 f.ini 第 2 行：含有零字节，请把文件保存为 UTF-8 编码",
                          }));
  EXPECT_TRUE(out.values.empty());
}

}  // namespace
