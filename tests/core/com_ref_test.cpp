#include "core/com_ref.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/core/counting_dispatch.h"

namespace {

TEST(ComRefTest, CopiesAddAReferenceAndEachHolderReleasesOne) {
  CountingDispatch object;
  {
    ComRef a(&object);
    EXPECT_EQ(object.refs(), 2);
    ComRef b = a;
    ComRef c;
    c = b;
    EXPECT_EQ(object.refs(), 4);
    const ComRef& same = c;
    c = same;  // self-assignment keeps the object
    EXPECT_EQ(object.refs(), 4);
    ComRef moved = std::move(b);
    EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(object.refs(), 4);
    auto clone = a.clone();
    EXPECT_EQ(object.refs(), 5);
  }
  EXPECT_EQ(object.refs(), 1);
}

TEST(ComRefTest, AdoptDetachAttachAndResetHandOverTheReference) {
  CountingDispatch object;
  object.AddRef();  // a reference for the holder to adopt
  ComRef a(&object, /*adopt=*/true);
  EXPECT_EQ(object.refs(), 2);
  IDispatch* raw = a.detach();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(object.refs(), 2);
  a.attach(raw);
  EXPECT_EQ(object.refs(), 2);
  object.AddRef();
  a.attach(&object);  // a fresh reference replaces the held one
  EXPECT_EQ(object.refs(), 2);
  a.reset();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(object.refs(), 1);
}

TEST(ComRefTest, EqualityComparesComIdentity) {
  CountingDispatch object;
  CountingDispatch secondInterface(&object);  // same object, another interface pointer
  CountingDispatch other;
  struct Case {
    IDispatch* a;
    IDispatch* b;
    bool equal;
  };
  const Case cases[] = {
      {&object, &object, true}, {&object, &secondInterface, true}, {&object, &other, false},
      {nullptr, nullptr, true}, {&object, nullptr, false},
  };
  for (const Case& c : cases) {
    ComRef a(c.a);
    ComRef b(c.b);
    EXPECT_EQ(a.equals(b), c.equal);
    EXPECT_EQ(b.equals(a), c.equal);
  }
  EXPECT_EQ(object.refs(), 1) << "identity references given back";
  EXPECT_EQ(secondInterface.refs(), 1);
}

// The typed reference under ComRef, as the object model holds its own classes.
TEST(ComPtrTest, HoldsATypedPointerAndCountsEveryHandOver) {
  CountingDispatch first;
  CountingDispatch second;
  {
    ComPtr<CountingDispatch> a(&first);
    EXPECT_EQ(first.refs(), 2);
    a.reset(a.get());  // the same pointer again: taken before the old one goes
    EXPECT_EQ(first.refs(), 2);
    second.AddRef();
    ComPtr<CountingDispatch> b = ComPtr<CountingDispatch>::adopt(&second);
    EXPECT_EQ(second.refs(), 2);
    a = std::move(b);  // `first` released, `second` handed on
    EXPECT_FALSE(b);   // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(first.refs(), 1);
    EXPECT_EQ(second.refs(), 2);
    ComPtr<IUnknown> unknown(a.get());
    EXPECT_EQ(second.refs(), 3);
    EXPECT_EQ(a->refs(), 3);
  }
  EXPECT_EQ(first.refs(), 1);
  EXPECT_EQ(second.refs(), 1);
}

}  // namespace
