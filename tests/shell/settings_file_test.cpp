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
  EXPECT_EQ(out.problems, (std::vector<Text>{
                              u"f.ini:1: not a 'key = value' line",
                              u"f.ini:2: not a 'key = value' line",
                              u"f.ini:3: no key before '='",
                              u"f.ini:4: unknown setting 'size'",
                              u"f.ini:5: secret is not read from this file",
                              u"f.ini:6: colour must be red or blue",
                              u"f.ini:7: name has no value",
                              u"f.ini:9: name is already set on line 8",
                              u"f.ini:11: unknown setting 'Name'",
                              u"f.ini:12: not a '[section]' line",
                              u"f.ini:13: not a '[section]' line",
                              u"f.ini:14: not a '[section]' line",
                              u"f.ini:16: holds a zero byte",
                              u"f.ini:17: secret is not read from this file",
                              u"f.ini:18: holds a zero byte",
                          }));
  EXPECT_EQ(out.values, (std::map<Text, Text>{{u"name", u"first"}, {u"colour", u"red"}}));
  for (const Text& p : out.problems) EXPECT_EQ(p.find(u"hunter2"), Text::npos);
}

TEST(SettingsFile, AFileOfOtherBytesIsNotPassedOverInSilence) {
  // UTF-16 without a mark: every line holds zero bytes.
  const Outcome out = readBytes(std::string("n\0a\0m\0e\0=\0x\0\n\0c\0=\0r\0", 20));
  EXPECT_EQ(out.problems,
            (std::vector<Text>{u"f.ini:1: holds a zero byte", u"f.ini:2: holds a zero byte"}));
  EXPECT_TRUE(out.values.empty());
}

}  // namespace
