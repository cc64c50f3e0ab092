// The system's text conversions at its edges: UTF-8 in and out, and integers
// as decimal text; ASCII case folding.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ascii_case.h"

namespace {

TEST(TextFromUtf8, Table) {
  struct Case {
    const char* what;
    std::string in;
    Text expected;
  };
  const Case cases[] = {
      {"ASCII", "web.config", u"web.config"},
      {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
       u"\u00e9\u65e5\U0001F600"},
      {"byte order mark kept", "\xEF\xBB\xBFx", u"\uFEFFx"},
      {"embedded NUL kept", std::string("a\0b", 3), Text(u"a\0b", 3)},
      {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
      {"overlong two-byte form, one per byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"truncated three-byte sequence is one subpart", "\xE6\x97z", u"\uFFFDz"},
      {"truncated at the end", "a\xF0\x9F\x98", u"a\uFFFD"},
      {"encoded surrogate, one per byte", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"bytes never in UTF-8", "\xF5\xFF\xFE", u"\uFFFD\uFFFD\uFFFD"},
      {"broken sequence restarts at the breaking byte", "\xE6\x97\xC3\xA9", u"\uFFFD\u00e9"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::fromUtf8(c.in), c.expected) << c.what;
}

TEST(TextToUtf8, Table) {
  struct Case {
    const char* what;
    Text in;
    std::string expected;
  };
  const Case cases[] = {
      {"ASCII", u"127.0.0.1", "127.0.0.1"},
      {"CJK", u"\u7cfb\u7edf", "\xE7\xB3\xBB\xE7\xBB\x9F"},
      {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"unpaired high surrogate", Text(1, char16_t(0xD83D)) + u"x", "\xEF\xBF\xBDx"},
      {"unpaired low surrogate", Text(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},
      {"reversed pair", Text{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::toUtf8(c.in), c.expected) << c.what;
}

TEST(TextDecimal, Table) {
  EXPECT_EQ(text::decimal(0), u"0");
  EXPECT_EQ(text::decimal(-12), u"-12");
  EXPECT_EQ(text::decimal(131072), u"131072");
  EXPECT_EQ(text::decimal(INT64_MAX), u"9223372036854775807");
  EXPECT_EQ(text::decimal(INT64_MIN), u"-9223372036854775808");
}

// Only A-Z and a-z fold: the neighbours of both ranges and letters beyond
// ASCII stay as they are.
TEST(TextAsciiCase, OnlyAsciiLettersFold) {
  struct Row {
    TextView a, b;
    bool equal;
  };
  const Row rows[] = {
      {u"ADODB.Recordset", u"adodb.RECORDSET", true},
      {u"AZaz", u"azAZ", true},
      {u"@", u"`", false},            // 0x40 and 0x60, just before A and a
      {u"[", u"{", false},            // 0x5B and 0x7B, just after Z and z
      {u"\u00C9", u"\u00E9", false},  // É and é
      {u"Driver", u"Drive", false},
      {u"", u"", true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(text::equalsIgnoringAsciiCase(r.a, r.b), r.equal) << text::toUtf8(r.a);
  }
  EXPECT_EQ(text::upperAscii(u't'), u'T');
  EXPECT_EQ(text::lowerAscii(u'T'), u't');
  EXPECT_TRUE(text::startsWithIgnoringAsciiCase(u"SELECT *", u"select"));
  EXPECT_FALSE(text::startsWithIgnoringAsciiCase(u"selec", u"select"));
  EXPECT_FALSE(text::startsWithIgnoringAsciiCase(u" select", u"select"));
}

}  // namespace
