/*
 * Checks the result object's life cycle and persistence. A fresh object has success 0, and
 * equality follows both success and the base word. clone and assignFrom copy both of them. save
 * and load move success as four little-endian bytes, and a short or already failed stream leaves
 * the value and the bytes as they were.
 */
#include "odbc_db/result_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Result = rg_ShuJuKu_ShiFouChengGong;

TEST(ResultObjectTest, StartsAsFailureAndComparesBySuccessAndBaseState) {
  Result a;
  Result b;
  EXPECT_EQ(a.success, 0);
  EXPECT_TRUE(a.equals(b));
  b.success = 1;
  EXPECT_FALSE(a.equals(b));
  a.success = 1;
  a.setBaseWord(2);
  EXPECT_FALSE(a.equals(b));
  EXPECT_FALSE(a.equals(ObjectBase()));

  auto clone = a.clone();
  EXPECT_TRUE(clone->equals(a));
  EXPECT_EQ(b.assignFrom(a), 1);
  EXPECT_TRUE(b.equals(a));
  // assignFrom answers 0 for a bare ObjectBase, and b keeps the values it took from a.
  EXPECT_EQ(b.assignFrom(ObjectBase()), 0);
  EXPECT_TRUE(b.equals(a)) << "unchanged by a failed assign";
  b.reset();
  EXPECT_TRUE(b.equals(*b.create()));
  EXPECT_TRUE(b.isKindOf(ObjectBase::kClassInfo));
}

TEST(ResultObjectTest, SavesAndLoadsSuccessAsFourLittleEndianBytes) {
  Result saved;
  saved.success = 1;
  ByteStream out;
  saved.save(out);
  EXPECT_EQ(out.bytes(), (std::vector<uint8_t>{1, 0, 0, 0}));
  Result loaded;
  ByteStream in(out.bytes());
  loaded.load(in);
  EXPECT_EQ(loaded.success, 1);
  EXPECT_FALSE(in.failed());
}

TEST(ResultObjectTest, AShortOrFailedStreamLeavesSuccessUntouched) {
  Result r;
  r.success = 1;
  ByteStream shortStream(std::vector<uint8_t>{0, 0, 0});
  r.load(shortStream);
  EXPECT_TRUE(shortStream.failed());
  EXPECT_EQ(r.success, 1);

  ByteStream failedBefore(std::vector<uint8_t>{0, 0, 0, 0});
  failedBefore.markFailed();
  r.load(failedBefore);
  EXPECT_EQ(r.success, 1);
  r.save(failedBefore);
  // Saving into a stream that has already failed adds nothing, so the size stays at the 4 bytes it
  // was built with.
  EXPECT_EQ(failedBefore.bytes().size(), 4u);
}

}  // namespace
