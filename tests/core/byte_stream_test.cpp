#include "core/byte_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteStreamTest, Int32IsFourBytesLeastSignificantFirst) {
  struct Case {
    int32_t value;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}},
      {0x01020304, {4, 3, 2, 1}},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {INT32_MIN, {0, 0, 0, 0x80}},
  };
  for (const Case& c : cases) {
    ByteStream out;
    out.writeInt32(c.value);
    EXPECT_EQ(out.bytes(), c.bytes) << c.value;
    ByteStream in(c.bytes);
    int32_t read = 7;
    EXPECT_TRUE(in.readInt32(read));
    EXPECT_EQ(read, c.value);
    EXPECT_FALSE(in.failed());
  }
}

TEST(ByteStreamTest, AShortReadMarksTheStreamFailedAndNothingIsReadOrWrittenAfter) {
  ByteStream in(Bytes{1, 0, 0, 0, 9, 9});
  int32_t v = 0;
  ASSERT_TRUE(in.readInt32(v));
  EXPECT_EQ(v, 1);

  v = 55;
  EXPECT_FALSE(in.readInt32(v));  // two bytes left
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(v, 55);
  EXPECT_EQ(in.readPosition(), 4u);

  Text t = u"kept";
  EXPECT_FALSE(in.readText(t));
  EXPECT_EQ(t, u"kept");
  EXPECT_EQ(in.readPosition(), 4u);
  in.writeInt32(3);
  in.writeText(u"x");
  EXPECT_EQ(in.bytes().size(), 6u);
}

TEST(ByteStreamTest, TextIsAUnitCountThenTheUnitsLittleEndian) {
  const Text text = u"\u65E5\U0001F600";  // one BMP unit, one surrogate pair
  ByteStream out;
  out.writeText(text);
  EXPECT_EQ(out.bytes(), (Bytes{3, 0, 0, 0, 0xE5, 0x65, 0x3D, 0xD8, 0x00, 0xDE}));
  ByteStream in(out.bytes());
  Text read;
  EXPECT_TRUE(in.readText(read));
  EXPECT_EQ(read, text);
}

TEST(ByteStreamTest, TextShorterThanItsCountOrWithANegativeCountFails) {
  const Bytes cases[] = {
      {2, 0, 0, 0, 'a', 0},              // one unit of two
      {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0},  // count -1
      {1, 0},                            // the count itself is short
  };
  for (const Bytes& bytes : cases) {
    ByteStream in(bytes);
    Text t = u"kept";
    EXPECT_FALSE(in.readText(t));
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(t, u"kept");
  }
}

}  // namespace
