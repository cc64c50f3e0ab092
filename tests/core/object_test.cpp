// The template base: what it supplies from a class's descriptor and assignFrom.
#include "core/object.h"

#include <gtest/gtest.h>

namespace {

// `kept` is assigned, `own` never is (like a thread timer's clock); a fresh
// instance has both at their defaults, so reset shows which one it went through.
class Sample : public Object<Sample> {
 public:
  static const ClassInfo kClassInfo;
  int kept = 7;
  int own = 1;
  int32_t assignFrom(const ObjectBase& other) override {
    const auto* o = dynamic_cast<const Sample*>(&other);
    if (o == nullptr) return 0;
    copyBaseState(other);
    kept = o->kept;
    return 1;
  }
};
const ClassInfo Sample::kClassInfo{"Sample", &ObjectBase::kClassInfo};

class Below : public Object<Below, Sample> {
 public:
  static const ClassInfo kClassInfo;
};
const ClassInfo Below::kClassInfo{"Below", &Sample::kClassInfo};

// Identity and class test only: create and the rest stay the parent's.
class Window : public ClassIdentity<Window> {
 public:
  static const ClassInfo kClassInfo;
};
const ClassInfo Window::kClassInfo{"Window", &ObjectBase::kClassInfo};

TEST(ObjectTemplate, IdentityAndClassTestComeFromTheClassDescriptor) {
  const Below below;
  EXPECT_EQ(&below.classInfo(), &Below::kClassInfo);
  EXPECT_TRUE(below.isKindOf(Below::kClassInfo));
  EXPECT_TRUE(below.isKindOf(Sample::kClassInfo));
  EXPECT_TRUE(below.isKindOf(ObjectBase::kClassInfo));
  EXPECT_FALSE(Sample().isKindOf(Below::kClassInfo));
  EXPECT_FALSE(below.isKindOf(Window::kClassInfo));
  EXPECT_EQ(&Window().classInfo(), &Window::kClassInfo);
}

TEST(ObjectTemplate, CreateCloneAndResetGoThroughADefaultInstanceAndAssignFrom) {
  Sample a;
  a.kept = 3;
  a.own = 9;
  a.setBaseWord(5);

  const auto made = a.create();
  EXPECT_EQ(&made->classInfo(), &Sample::kClassInfo);
  EXPECT_EQ(static_cast<const Sample&>(*made).kept, 7);

  const auto copy = a.clone();
  const auto& c = static_cast<const Sample&>(*copy);
  EXPECT_EQ(c.kept, 3);
  EXPECT_EQ(c.own, 1) << "what assignFrom leaves out stays as in a new instance";
  EXPECT_EQ(c.baseWord(), 5u);

  a.reset();
  EXPECT_EQ(a.kept, 7);
  EXPECT_EQ(a.own, 9) << "reset is an assignment from a default instance, nothing more";
  EXPECT_EQ(a.baseWord(), 0u);

  EXPECT_EQ(&Below().clone()->classInfo(), &Below::kClassInfo);
}

TEST(ObjectTemplate, IdentityAloneKeepsTheParentsCreate) {
  Window w;
  w.setBaseWord(4);
  EXPECT_EQ(&w.create()->classInfo(), &ObjectBase::kClassInfo);
  EXPECT_EQ(w.clone()->baseWord(), 4u);
}

}  // namespace
