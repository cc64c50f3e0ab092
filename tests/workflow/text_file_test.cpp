// Decoding of configuration files and the two text cuts of node detection.
#include "workflow/text_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One file as raw bytes and the text decodeTextFile must return for it.
struct DecodeCase {
  const char* name;
  // Held in std::string so cases can contain zero bytes; the rows that need them pass an explicit
  // length, since a plain literal would end at the first zero.
  std::string bytes;
  Text text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTextFile : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextFile, Decodes) { EXPECT_EQ(decodeTextFile(GetParam().bytes), GetParam().text); }

// Without a mark the bytes are read as UTF-8: an EF BB BF mark is kept as U+FEFF, invalid bytes
// become U+FFFD, and reading stops at the first zero byte. An FF FE mark selects little-endian
// UTF-16 and is dropped, so 61 00 2D 4E gives a and U+4E2D; a zero unit ends the text, and an odd
// last byte is lost. FE FF falls to UTF-8: each byte becomes U+FFFD, and the zero byte stops
// before a.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeTextFile,
    ::testing::Values(DecodeCase{"Empty", "", u""},
                      DecodeCase{"Utf8",
                                 "a\xE4\xB8\xAD"
                                 "b",
                                 u"a\u4E2Db"},
                      DecodeCase{"Utf8MarkKept", "\xEF\xBB\xBFx", u"\uFEFFx"},
                      DecodeCase{"Utf8StopsAtZeroByte", std::string("ab\0cd", 5), u"ab"},
                      DecodeCase{"InvalidUtf8BecomesReplacement",
                                 "a\xFF"
                                 "b",
                                 u"a\uFFFDb"},
                      DecodeCase{"Utf16LittleEndianAfterMark",
                                 std::string("\xFF\xFE"
                                             "a\0\x2D\x4E",
                                             6),
                                 u"a\u4E2D"},
                      DecodeCase{"Utf16StopsAtZeroUnit",
                                 std::string("\xFF\xFE"
                                             "a\0\0\0b\0",
                                             8),
                                 u"a"},
                      DecodeCase{"Utf16OddLastByteDropped",
                                 std::string("\xFF\xFE"
                                             "a\0b",
                                             5),
                                 u"a"},
                      DecodeCase{"MarkAlone", "\xFF\xFE", u""},
                      DecodeCase{"BigEndianMarkIsNotRecognised", std::string("\xFE\xFF\0a", 4),
                                 u"\uFFFD\uFFFD"}),
    [](const ::testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

// Arguments to findBetween and the text it must return.
struct BetweenCase {
  const char16_t* text;
  const char16_t* start;
  const char16_t* end;
  const char16_t* result;
};

// Converted to UTF-8 because the stream cannot print char16_t text as characters.
void PrintTo(const BetweenCase& c, std::ostream* os) { *os << text::toUtf8(c.text); }

class FindBetween : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(FindBetween, CutsBetweenFirstStartAndNextEnd) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(findBetween(c.text, c.start, c.end), Text(c.result));
}

// An empty result stands both for nothing found and for an empty span, as a[]b shows. The match is
// case-sensitive: in the last row key= is found only in the second word, no blank follows it, and
// the result is empty.
INSTANTIATE_TEST_SUITE_P(Table, FindBetween,
                         ::testing::Values(BetweenCase{u"a[x]b[y]", u"[", u"]", u"x"},
                                           BetweenCase{u"no start", u"[", u"]", u""},
                                           BetweenCase{u"a[x", u"[", u"]", u""},
                                           BetweenCase{u"a[]b", u"[", u"]", u""},
                                           // The end is looked for after the start only.
                                           BetweenCase{u"]a[x]", u"[", u"]", u"x"},
                                           BetweenCase{u"\"v\"", u"\"", u"\"", u"v"},
                                           BetweenCase{u"KEY=1 key=2", u"key=", u" ", u""}));

// Trims ordinary controls and spaces at both ends and keeps those inside. U+00A0 and U+3000 stay,
// and text of blanks alone becomes empty.
TEST(TrimText, RemovesControlCharactersAndBlanksOnlyAtBothEnds) {
  EXPECT_EQ(trimText(u" \t\r\n\x01 a b \x1F\x20"), u"a b");
  EXPECT_EQ(trimText(u"\u00A0a\u3000"), u"\u00A0a\u3000");
  EXPECT_EQ(trimText(u" \t "), u"");
}

}  // namespace
