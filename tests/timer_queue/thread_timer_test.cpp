/*
 * Tests rg_XianCheng_XianChengShiZhong, a timer that keeps a rg_class_ShiZhongCaoZuo in its clock
 * field and raises timerFired with itself as sender and the bound parameter. Handlers record
 * thread ids, overlaps and arguments in atomics and count down Latches, so tests wait for runs
 * without sleeping. The tests show that handler runs use a different thread each time, apart from
 * the thread that delivers clock ticks, and that runs never overlap. Destruction waits for a
 * running handler and stop does not, and a handler may stop its own timer. Further tests show how
 * clone, assign, reset, save and load treat the fields.
 */
#include "timer_queue/thread_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/thread.h"
#include "tests/platform/test_sync.h"
#include "timer_queue/timer_operation.h"

namespace {

using testsync::Latch;
using testsync::RunOnThread;

// The owner of a thread timer: its handler records where and how it runs.
struct Owner : ObjectBase {
  static constexpr int kTicks = 4;

  std::atomic<int> runs{0};
  std::atomic<int> active{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> wrongArguments{false};
  uint64_t threadOfRun[kTicks] = {};
  Latch enoughRuns{kTicks};
  rg_XianCheng_XianChengShiZhong* expectedSender = nullptr;
  SelfLink selfLink{this};

  static int32_t onTimerFired(ObjectBase* target, ObjectBase* sender, int32_t parameter) {
    auto* self = static_cast<Owner*>(target);
    // fetch_add returns the count before this run, so a nonzero value means another run is still
    // inside the handler.
    if (self->active.fetch_add(1) != 0) self->overlapped = true;
    if (sender != self->expectedSender || parameter != 7) self->wrongArguments = true;
    const int run = self->runs.fetch_add(1);
    // Only the first kTicks runs are recorded, since further ticks may come before stop and must
    // not write past the array.
    if (run < kTicks) self->threadOfRun[run] = platform::currentThreadId();
    platform::sleepMs(2);  // a run that outlasts the 1 ms period
    self->active.fetch_sub(1);
    self->enoughRuns.countDown();
    return 0;
  }
};

// The thread on which the timer service delivers ticks.
struct ServiceThreadProbe : ObjectBase {
  std::atomic<uint64_t> thread{0};
  Latch ticked;
  SelfLink selfLink{this};

  static int32_t onTick(ObjectBase* target, ObjectBase*, int32_t) {
    auto* self = static_cast<ServiceThreadProbe*>(target);
    self->thread = platform::currentThreadId();
    self->ticked.countDown();
    return 0;
  }
};

TEST(ThreadTimerTest, EachTickRunsTheHandlerOnAFreshWorkerAndRunsNeverOverlap) {
  // A bare rg_class_ShiZhongCaoZuo reveals which thread delivers clock ticks. That id is compared
  // below with every handler run.
  ServiceThreadProbe probe;
  {
    rg_class_ShiZhongCaoZuo clock;
    clock.tick.bind(&ServiceThreadProbe::onTick, probe.selfLink.get(), 0);
    ASSERT_EQ(clock.start(1), 1);
    probe.ticked.wait();
  }

  Owner owner;
  {
    rg_XianCheng_XianChengShiZhong timer;
    owner.expectedSender = &timer;
    timer.timerFired.bind(&Owner::onTimerFired, owner.selfLink.get(), 7);
    ASSERT_EQ(timer.start(1), 1);
    // runState is 1 while started and drops to 0 on stop, as the stop test checks.
    EXPECT_EQ(timer.runState, 1);
    owner.enoughRuns.wait();
    timer.stop();
  }  // destruction waits for a tick still in progress

  EXPECT_FALSE(owner.overlapped.load());
  EXPECT_FALSE(owner.wrongArguments.load());
  const uint64_t self = platform::currentThreadId();
  for (int i = 0; i < Owner::kTicks; ++i) {
    EXPECT_NE(owner.threadOfRun[i], self) << i;
    EXPECT_NE(owner.threadOfRun[i], probe.thread.load()) << i;
    // Each recorded run thread differs from every earlier one, so the four runs used four threads.
    for (int j = 0; j < i; ++j) EXPECT_NE(owner.threadOfRun[i], owner.threadOfRun[j]) << i;
  }
}

// A handler that blocks until the test lets it go.
struct BlockingOwner : ObjectBase {
  Latch entered;
  Latch release;
  std::atomic<int> returned{0};
  SelfLink selfLink{this};

  static int32_t block(ObjectBase* target, ObjectBase*, int32_t) {
    auto* self = static_cast<BlockingOwner*>(target);
    self->entered.countDown();
    // Keeps the worker inside the handler until the test counts down release. entered tells the
    // test a tick is under way.
    self->release.wait();
    self->returned.fetch_add(1);
    return 0;
  }
};

// Several rounds: a destruction that did not wait would only lose the race
// against the handler most of the time.
TEST(ThreadTimerTest, DestructionWaitsForTheTickInProgress) {
  for (int round = 0; round < 10; ++round) {
    BlockingOwner owner;
    auto timer = std::make_unique<rg_XianCheng_XianChengShiZhong>();
    timer->timerFired.bind(&BlockingOwner::block, owner.selfLink.get(), 0);
    ASSERT_EQ(timer->start(1), 1);
    owner.entered.wait();

    Latch destroying;
    int returnedWhenDestroyed = -1;
    RunOnThread destroyer([&] {
      destroying.countDown();
      timer.reset();
      returnedWhenDestroyed = owner.returned.load();
    });
    destroying.wait();
    owner.release.countDown();
    destroyer.join();
    // returned is read right after reset comes back, so a value of at least 1 proves reset did not
    // return before the handler did.
    ASSERT_GE(returnedWhenDestroyed, 1) << "round " << round;
    // The test's own SelfLink holds one reference. A count of 1 means the destroyed timer released
    // the one its binding took.
    EXPECT_EQ(owner.selfLink.get()->referenceCount(), 1) << "timerFired's reference dropped";
  }
}

TEST(ThreadTimerTest, StopNeitherWaitsForTheTickInProgressNorMindsBeingRepeated) {
  BlockingOwner owner;
  rg_XianCheng_XianChengShiZhong timer;
  timer.stop();
  timer.stop();  // never started
  timer.timerFired.bind(&BlockingOwner::block, owner.selfLink.get(), 0);
  ASSERT_EQ(timer.start(1), 1);
  owner.entered.wait();

  timer.stop();  // the handler is still blocked
  EXPECT_EQ(owner.returned.load(), 0);
  // stop has returned although the handler is still blocked, and it has already cleared runState
  // and the clock's timerId.
  EXPECT_EQ(timer.runState, 0);
  EXPECT_EQ(timer.clock.timerId.load(), 0u);
  timer.stop();
  // The handler must be let go before the scope ends, because the timer's destructor waits for the
  // tick in progress and would otherwise block for ever.
  owner.release.countDown();
}

// A one-shot timer: the handler stops its own timer from the worker thread.
// That stop must not wait for the tick (which waits for the handler), and no
// tick follows it.
struct OneShotOwner : ObjectBase {
  std::atomic<int> runs{0};
  Latch ran;
  SelfLink selfLink{this};

  static int32_t stopSender(ObjectBase* target, ObjectBase* sender, int32_t) {
    auto* self = static_cast<OneShotOwner*>(target);
    // The sender is the timer itself, so the handler can cast it back and stop it from inside the
    // tick.
    static_cast<rg_XianCheng_XianChengShiZhong*>(sender)->stop();
    self->runs.fetch_add(1);
    self->ran.countDown();
    return 0;
  }
};

TEST(ThreadTimerTest, AHandlerMayStopItsOwnTimer) {
  OneShotOwner owner;
  {
    rg_XianCheng_XianChengShiZhong timer;
    timer.timerFired.bind(&OneShotOwner::stopSender, owner.selfLink.get(), 0);
    ASSERT_EQ(timer.start(1), 1);
    owner.ran.wait();
  }
  // Exactly one run shows that no tick followed the handler's own stop before the timer was
  // destroyed.
  EXPECT_EQ(owner.runs.load(), 1);
}

TEST(ThreadTimerTest, CloneAndAssignCopyTagTextAndRunStateButNotTheClock) {
  rg_XianCheng_XianChengShiZhong running;
  running.tagText = u"keep-alive";
  ASSERT_EQ(running.start(1000), 1);

  auto clone = running.clone();
  auto* cloned = dynamic_cast<rg_XianCheng_XianChengShiZhong*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->tagText, u"keep-alive");
  // runState 1 is copied from the running source, yet the clone's clock has timerId 0 and its
  // event has no binding, so nothing is running.
  EXPECT_EQ(cloned->runState, 1);
  EXPECT_EQ(cloned->clock.timerId.load(), 0u);
  EXPECT_FALSE(cloned->timerFired.bound());
  EXPECT_FALSE(cloned->equals(running)) << "equal only to itself";

  rg_XianCheng_XianChengShiZhong idle;
  EXPECT_EQ(idle.assignFrom(running), 1);
  EXPECT_EQ(idle.tagText, u"keep-alive");
  EXPECT_EQ(idle.clock.timerId.load(), 0u);
  const uint32_t runningId = running.clock.timerId.load();
  EXPECT_EQ(running.assignFrom(idle), 1);
  // Assigning an idle source into a running timer copies its fields but leaves the running clock's
  // id as it was.
  EXPECT_EQ(running.clock.timerId.load(), runningId) << "still running";
  EXPECT_EQ(idle.assignFrom(ObjectBase()), 0);

  idle.reset();
  EXPECT_TRUE(idle.tagText.empty());
  EXPECT_EQ(idle.runState, 0);
}

TEST(ThreadTimerTest, SaveThenLoadRoundTripsAndAStreamEndingInRunStateFails) {
  rg_XianCheng_XianChengShiZhong saved;
  saved.tagText = u"t";
  saved.runState = 0x01020304;
  ByteStream out;
  saved.save(out);
  // The bytes are tagText's length 1 as a 32-bit little-endian count, then the UTF-16LE unit for
  // 't', then runState 0x01020304 in little-endian order.
  EXPECT_EQ(out.bytes(), (std::vector<uint8_t>{1, 0, 0, 0, 't', 0, 4, 3, 2, 1}));

  rg_XianCheng_XianChengShiZhong loaded;
  ByteStream in(out.bytes());
  loaded.load(in);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(loaded.tagText, u"t");
  EXPECT_EQ(loaded.runState, 0x01020304);

  std::vector<uint8_t> cut = out.bytes();
  // Dropping two bytes leaves runState incomplete. The stream reports failure and runState stays 0
  // instead of taking the partial bytes.
  cut.resize(cut.size() - 2);
  rg_XianCheng_XianChengShiZhong partial;
  ByteStream shortStream(cut);
  partial.load(shortStream);
  EXPECT_TRUE(shortStream.failed());
  EXPECT_EQ(partial.runState, 0);
}

}  // namespace
