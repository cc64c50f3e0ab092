#include "core/object_base.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectBaseTest, EqualityComparesTheNullBitAndTheBaseWordOnly) {
  ObjectBase a;
  ObjectBase b;
  EXPECT_TRUE(a.equals(b));
  b.markBeingDestroyed();  // bit 1 takes no part
  EXPECT_TRUE(a.equals(b));
  b.setNullObject(true);
  EXPECT_FALSE(a.equals(b));
  a.setNullObject(true);
  a.setBaseWord(5);
  EXPECT_FALSE(a.equals(b));
  b.setBaseWord(5);
  EXPECT_TRUE(a.equals(b));
}

TEST(ObjectBaseTest, CloneAssignAndResetCopyOrClearBothWords) {
  ObjectBase a;
  a.setNullObject(true);
  a.setBaseWord(9);
  auto copy = a.clone();
  EXPECT_EQ(copy->flags(), a.flags());
  EXPECT_EQ(copy->baseWord(), 9u);

  ObjectBase b;
  EXPECT_EQ(b.assignFrom(a), 1);
  EXPECT_TRUE(b.equals(a));
  b.reset();
  EXPECT_EQ(b.flags(), 0u);
  EXPECT_EQ(b.baseWord(), 0u);
  EXPECT_TRUE(b.equals(*a.create()));
}

TEST(ObjectBaseTest, ClassTestWalksTheParentsByName) {
  static const ClassInfo derived{"Derived", &ObjectBase::kClassInfo};
  static const ClassInfo other{"Other", &ObjectBase::kClassInfo};
  static const ClassInfo sameNameElsewhere{"Derived", nullptr};
  EXPECT_TRUE(classInfoIsKindOf(derived, derived));
  EXPECT_TRUE(classInfoIsKindOf(derived, ObjectBase::kClassInfo));
  EXPECT_TRUE(classInfoIsKindOf(derived, sameNameElsewhere));
  EXPECT_FALSE(classInfoIsKindOf(derived, other));
  EXPECT_FALSE(classInfoIsKindOf(ObjectBase::kClassInfo, derived));
}

}  // namespace
