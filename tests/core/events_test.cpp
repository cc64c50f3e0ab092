#include "core/events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "core/object_base.h"
#include "tests/platform/test_sync.h"

namespace {

using testsync::Latch;
using testsync::RunOnThread;

// An object that receives events through its own link. The link is closed
// in the test (or at the end of the object's life).
struct Receiver : ObjectBase {
  std::atomic<int> calls{0};
  ObjectBase* lastSender = nullptr;
  int32_t lastParameter = 0;
  SelfLink selfLink{this};

  static int32_t record(ObjectBase* target, ObjectBase* sender, int32_t parameter) {
    auto* self = static_cast<Receiver*>(target);
    self->lastSender = sender;
    self->lastParameter = parameter;
    self->calls.fetch_add(1);
    return 1;
  }
};

// A receiver whose handler stops in the middle until the test lets it go;
// the binding's parameter picks which of two stops.
struct BlockingReceiver : ObjectBase {
  Latch entered[2];
  Latch release[2];
  std::atomic<int> returned{0};
  SelfLink selfLink{this};

  static int32_t block(ObjectBase* target, ObjectBase*, int32_t which) {
    auto* self = static_cast<BlockingReceiver*>(target);
    self->entered[which].countDown();
    self->release[which].wait();
    self->returned.fetch_add(1);
    return 0;
  }
};

// A receiver that knows the parameter it is bound with, so a raise that read
// the handler, link and parameter of two different binds shows.
struct CheckingReceiver : ObjectBase {
  explicit CheckingReceiver(int32_t parameter) : expected(parameter) {}
  const int32_t expected;
  std::atomic<int64_t> calls{0};
  std::atomic<int64_t> mismatches{0};
  SelfLink selfLink{this};

  static int32_t check(ObjectBase* target, ObjectBase*, int32_t parameter) {
    auto* self = static_cast<CheckingReceiver*>(target);
    if (parameter != self->expected) self->mismatches.fetch_add(1);
    self->calls.fetch_add(1);
    return 1;
  }
};

TEST(EventBindingTest, RaiseCallsTheHandlerWithTargetSenderAndParameter) {
  Receiver receiver;
  ObjectBase sender;
  EventBinding event;
  event.raise(&sender);  // unbound: nothing to call

  event.bind(&Receiver::record, receiver.selfLink.get(), 42);
  event.raise(&sender);
  EXPECT_EQ(receiver.calls.load(), 1);
  EXPECT_EQ(receiver.lastSender, &sender);
  EXPECT_EQ(receiver.lastParameter, 42);
  EXPECT_EQ(receiver.selfLink.get()->referenceCount(), 2)
      << "owner + binding, raise gave back its own";
  EXPECT_EQ(receiver.selfLink.get()->dispatchesInProgress(), 0);
}

TEST(EventBindingTest, RebindingToTheSameLinkTakesNoSecondReference) {
  Receiver receiver;
  EventTargetLink* link = receiver.selfLink.get();
  EventBinding event;
  event.bind(&Receiver::record, link, 1);
  event.bind(&Receiver::record, link, 2);
  EXPECT_EQ(link->referenceCount(), 2);
  EXPECT_EQ(event.parameter(), 2);
  event.dropLink();
  EXPECT_EQ(link->referenceCount(), 1);
}

TEST(EventBindingTest, BindingToAnotherLinkMovesTheReference) {
  Receiver first;
  Receiver second;
  EventBinding event;
  event.bind(&Receiver::record, first.selfLink.get(), 0);
  event.bind(&Receiver::record, second.selfLink.get(), 0);
  EXPECT_EQ(first.selfLink.get()->referenceCount(), 1);
  EXPECT_EQ(second.selfLink.get()->referenceCount(), 2);
  event.raise(nullptr);
  EXPECT_EQ(first.calls.load(), 0);
  EXPECT_EQ(second.calls.load(), 1);
}

// Raises may come from several threads, and binds with them: two threads
// raise one binding while two others move it between two receivers. Each
// raise must call exactly one handler with a link and parameter of one bind,
// and the links' reference counts must come out exact.
TEST(EventBindingTest, RaisesAndBindsFromSeveralThreadsKeepEachBindWhole) {
  constexpr int32_t kThreads = 4;  // even threads raise, odd ones bind
  constexpr int32_t kRounds = 200000;
  CheckingReceiver a(1);
  CheckingReceiver b(2);
  ObjectBase sender;
  EventBinding event;
  event.bind(&CheckingReceiver::check, a.selfLink.get(), a.expected);

  testsync::runContended(
      kThreads, kRounds,
      [&](int32_t thread, int32_t round) {
        for (int k = 0; k < 8; ++k) platform::cpuPause();  // spreads the takers out
        if (thread % 2 == 0) {
          event.raise(&sender);
          return;
        }
        CheckingReceiver& to = round % 2 == 0 ? b : a;
        event.bind(&CheckingReceiver::check, to.selfLink.get(), to.expected);
      },
      [&] {
        return "link references a=" + std::to_string(a.selfLink.get()->referenceCount()) +
               " b=" + std::to_string(b.selfLink.get()->referenceCount());
      });

  EXPECT_EQ(a.mismatches.load() + b.mismatches.load(), 0);
  EXPECT_EQ(a.calls.load() + b.calls.load(), int64_t{kThreads / 2} * kRounds);
  const bool onA = event.link() == a.selfLink.get();
  ASSERT_TRUE(onA || event.link() == b.selfLink.get());
  EXPECT_EQ(a.selfLink.get()->referenceCount(), onA ? 2 : 1);
  EXPECT_EQ(b.selfLink.get()->referenceCount(), onA ? 1 : 2);
  EXPECT_EQ(a.selfLink.get()->dispatchesInProgress() + b.selfLink.get()->dispatchesInProgress(), 0);
}

TEST(EventBindingTest, RaiseAfterTheTargetClosedItsLinkCallsNothingAndKeepsCounts) {
  Receiver receiver;
  EventTargetLink* link = receiver.selfLink.get();
  EventBinding event;
  event.bind(&Receiver::record, link, 0);
  receiver.selfLink.close();  // the binding's reference keeps the link alive
  ASSERT_EQ(link->referenceCount(), 1);
  EXPECT_EQ(link->target(), nullptr);

  event.raise(nullptr);
  EXPECT_EQ(receiver.calls.load(), 0);
  EXPECT_EQ(link->referenceCount(), 1);
  EXPECT_EQ(link->dispatchesInProgress(), 0);
}

// Closing the link must wait for the handler that is running through it: the
// receiver is destroyed right after the close, as an owner's destruction does.
// Several rounds, since a close that did not wait would only lose the race
// against the handler most of the time.
TEST(EventTargetLinkTest, CloseWaitsForTheDispatchInProgress) {
  for (int round = 0; round < 20; ++round) {
    auto receiver = std::make_unique<BlockingReceiver>();
    BlockingReceiver* r = receiver.get();
    EventBinding event;
    event.bind(&BlockingReceiver::block, r->selfLink.get(), 0);

    RunOnThread raiser([&] { event.raise(nullptr); });
    r->entered[0].wait();
    EXPECT_EQ(r->selfLink.get()->dispatchesInProgress(), 1);

    Latch closing;
    int returnedAtClose = -1;
    RunOnThread closer([&] {
      closing.countDown();
      receiver->selfLink.close();
      returnedAtClose = receiver->returned.load();
      receiver.reset();
    });
    closing.wait();
    r->release[0].countDown();  // the closer is on its way into close()
    closer.join();
    raiser.join();
    ASSERT_EQ(returnedAtClose, 1) << "round " << round;
  }
}

// Two raises from two threads overlap on one link, and the first to start is
// not the last to end: the gate is left by a thread that did not enter it.
// The link must close afterwards, and a raise after that calls nothing.
TEST(EventTargetLinkTest, OverlappingDispatchesFromTwoThreadsLetTheLinkCloseAfterwards) {
  BlockingReceiver receiver;
  EventTargetLink* link = receiver.selfLink.get();
  EventBinding a;
  EventBinding b;
  a.bind(&BlockingReceiver::block, link, 0);
  b.bind(&BlockingReceiver::block, link, 1);

  RunOnThread raiseA([&] { a.raise(nullptr); });
  receiver.entered[0].wait();
  RunOnThread raiseB([&] { b.raise(nullptr); });
  receiver.entered[1].wait();
  EXPECT_EQ(link->dispatchesInProgress(), 2);

  receiver.release[0].countDown();
  raiseA.join();
  EXPECT_EQ(link->dispatchesInProgress(), 1);
  receiver.release[1].countDown();
  raiseB.join();
  EXPECT_EQ(link->dispatchesInProgress(), 0);

  receiver.selfLink.close();  // would wait forever if the gate were still held
  a.raise(nullptr);
  EXPECT_EQ(receiver.returned.load(), 2);
  EXPECT_EQ(link->referenceCount(), 2) << "held by the two bindings";
}

}  // namespace
