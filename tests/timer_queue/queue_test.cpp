/*
 * Tests rg_class_ChaoJiDuiLie as a first-in-first-out queue of ComRef elements. The fixture's
 * CountingDispatch objects report reference and release counts, so each test sees exactly when the
 * queue takes, hands over or drops a reference. The tests cover pops on an empty queue, order,
 * handing a reference to the caller on pop, release on destruction, clone and assign, and
 * concurrent push and pop from two threads.
 */
#include "timer_queue/queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/core/counting_dispatch.h"
#include "tests/platform/test_sync.h"

namespace {

class QueueTest : public testing::Test {
 protected:
  // Every fixture object starts at refs() 1, and the tests expect each element the queue holds to
  // add one to that count.
  ComRef ref(int i) { return ComRef(&objects_[i]); }
  // The index of the object a reference holds, or -1.
  int indexOf(const ComRef& r) const {
    for (int i = 0; i < kObjects; ++i) {
      if (r.get() == &objects_[i]) return i;
    }
    return -1;
  }

  static constexpr int kObjects = 4;
  CountingDispatch objects_[kObjects];
};

TEST_F(QueueTest, PopOnAnEmptyQueueAnswersAnEmptyReference) {
  rg_class_ChaoJiDuiLie queue;
  EXPECT_TRUE(queue.pop().empty());
  EXPECT_EQ(queue.count(), 0);
}

TEST_F(QueueTest, FirstInFirstOutAndTheCallerReceivesTheQueuesReference) {
  rg_class_ChaoJiDuiLie queue;
  queue.push(ref(0));
  queue.push(ref(1));
  EXPECT_EQ(objects_[0].refs(), 2) << "the queue's own copy";
  {
    ComRef head = queue.pop();
    EXPECT_EQ(indexOf(head), 0);
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(objects_[0].refs(), 2) << "handed over, not copied";
  }
  EXPECT_EQ(objects_[0].refs(), 1);
}

TEST_F(QueueTest, PoppingEveryElementAndPushingItBackKeepsTheOrder) {
  rg_class_ChaoJiDuiLie queue;
  for (int i = 0; i < kObjects; ++i) queue.push(ref(i));
  queue.push(ComRef());  // an empty reference is an element like any other
  const int n = queue.count();
  // Rotates the whole queue once. n is read first because count() stays at n while the loop runs,
  // and every element, the empty one included, comes back to its old place.
  for (int i = 0; i < n; ++i) queue.push(queue.pop());

  std::vector<int> order;
  while (queue.count() > 0) order.push_back(indexOf(queue.pop()));
  // The -1 is indexOf's answer for the empty reference pushed last.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, -1}));
  for (const CountingDispatch& o : objects_) EXPECT_EQ(o.refs(), 1);
}

TEST_F(QueueTest, DestructionReleasesEachRemainingElementExactlyOnce) {
  auto queue = std::make_unique<rg_class_ChaoJiDuiLie>();
  queue->push(ref(0));
  queue->push(ref(1));
  queue->push(ref(1));
  queue->push(ref(2));
  (void)queue->pop();
  const int releasesBefore[] = {objects_[0].releases(), objects_[1].releases(),
                                objects_[2].releases()};
  queue.reset();
  // After the pop the queue holds object 1 twice and object 2 once, and object 0 not at all. The
  // destructor must release each exactly that many times and leave every count at 1.
  const int expected[] = {0, 2, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(objects_[i].releases() - releasesBefore[i], expected[i]) << i;
    EXPECT_EQ(objects_[i].refs(), 1) << i;
  }
}

TEST_F(QueueTest, CloneIsEmptyAndAssignCopiesOnlyTheBaseState) {
  rg_class_ChaoJiDuiLie queue;
  queue.setBaseWord(3);
  queue.push(ref(0));
  auto clone = queue.clone();
  auto* cloned = dynamic_cast<rg_class_ChaoJiDuiLie*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->count(), 0);
  EXPECT_EQ(queue.count(), 1);
  EXPECT_TRUE(cloned->equals(queue)) << "elements are never compared";

  rg_class_ChaoJiDuiLie other;
  other.push(ref(1));
  other.push(ref(2));
  // A queue source answers 1 but copies only the base word, so other keeps its own two elements
  // and gains none of queue's.
  EXPECT_EQ(other.assignFrom(queue), 1);
  EXPECT_EQ(other.baseWord(), 3u);
  EXPECT_EQ(other.count(), 2);
  EXPECT_EQ(other.assignFrom(ObjectBase()), 0);
  EXPECT_FALSE(other.equals(ObjectBase()));
  EXPECT_TRUE(queue.isKindOf(ObjectBase::kClassInfo));
}

TEST_F(QueueTest, PushAndPopFromTwoThreadsAtOnceLoseNothing) {
  constexpr int kPerThread = 200;
  rg_class_ChaoJiDuiLie queue;
  testsync::Latch go;
  auto pushPop = [&](int object) {
    go.wait();
    for (int i = 0; i < kPerThread; ++i) {
      queue.push(ComRef(&objects_[object]));
      // Each thread pushes 200 times and pops on every odd i, which is 100 pops, so 100 elements
      // per thread stay. That makes 200 in all, each holding one reference on object 0 or 1 beyond
      // the fixture's own.
      if (i % 2 == 1) (void)queue.pop();
    }
  };
  {
    testsync::RunOnThread a([&] { pushPop(0); });
    testsync::RunOnThread b([&] { pushPop(1); });
    // Releases both threads together so their pushes and pops interleave. The checks after the
    // block rely on both workers having finished when their RunOnThread objects leave scope.
    go.countDown();
  }
  EXPECT_EQ(queue.count(), kPerThread);
  EXPECT_EQ(objects_[0].refs() + objects_[1].refs() - 2, kPerThread);
}

}  // namespace
