#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/gate.h"
#include "platform/mm_timer.h"
#include "platform/thread.h"
#include "tests/platform/test_sync.h"

namespace {

using testsync::Latch;
using testsync::RunOnThread;

TEST(CriticalSectionTest, IsRecursiveForItsOwnerAndTryEnterNeverWaitsElsewhere) {
  platform::CriticalSection cs;
  cs.enter();
  ASSERT_TRUE(cs.tryEnter());  // second level, same thread

  auto tryFromOtherThread = [&cs] {
    bool got = false;
    {
      RunOnThread t([&] {
        got = cs.tryEnter();
        if (got) cs.leave();
      });
    }
    return got;
  };
  cs.leave();
  EXPECT_FALSE(tryFromOtherThread()) << "still held once by this thread";
  cs.leave();
  EXPECT_TRUE(tryFromOtherThread());
}

TEST(GateTest, EnteredOnOneThreadAndLeftOnAnother) {
  platform::Gate gate;
  gate.enter();
  EXPECT_FALSE(gate.tryEnter()) << "not recursive";

  Latch entered;
  bool enteredInOrder = false;
  {
    RunOnThread waiter([&] {
      gate.enter();  // waits until the main thread leaves
      enteredInOrder = true;
      entered.countDown();
    });
    EXPECT_FALSE(entered.done());
    gate.leave();
    entered.wait();
  }
  EXPECT_TRUE(enteredInOrder);
  // The waiter holds it now and this thread frees it.
  EXPECT_FALSE(gate.tryEnter());
  gate.leave();
  EXPECT_TRUE(gate.tryEnter());
  gate.leave();
}

// Auto-reset: a set wakes one wait and is used up by it; sets while nobody
// waits are not counted.
TEST(EventTest, OneSetWakesOneWaitWhicheverComesFirst) {
  platform::Event event;
  EXPECT_FALSE(event.waitFor(0)) << "starts unset";
  event.set();
  event.set();
  EXPECT_TRUE(event.waitFor(0));
  EXPECT_FALSE(event.waitFor(20)) << "two sets, one wake";

  bool setBeforeWake = false;
  {
    RunOnThread setter([&] {
      setBeforeWake = true;
      event.set();
    });
    event.wait();  // returns only after the other thread's set
    EXPECT_TRUE(setBeforeWake);
  }
  EXPECT_FALSE(event.waitFor(0));
}

TEST(ThreadTest, RunsOnAnotherThreadAndJoinWaitsForIt) {
  struct Context {
    uint64_t threadId = 0;
    bool ran = false;
  } ctx;
  platform::Thread t;
  EXPECT_FALSE(t.joinable());
  t.join();  // not started: nothing happens
  ASSERT_TRUE(t.start(
      [](void* c) {
        auto* context = static_cast<Context*>(c);
        context->threadId = platform::currentThreadId();
        context->ran = true;
      },
      &ctx));
  EXPECT_TRUE(t.joinable());
  t.join();
  EXPECT_FALSE(t.joinable());
  EXPECT_TRUE(ctx.ran);
  EXPECT_NE(ctx.threadId, platform::currentThreadId());
}

// Several timers at a short period: every tick reaches its own callback, the
// ids are distinct and non-zero, and no two ticks are ever delivered at once.
TEST(MmTimerTest, TicksOfAllTimersArriveOneAfterAnother) {
  constexpr int kTimers = 3;
  constexpr int kTicksEach = 5;
  struct PerTimer {
    std::atomic<int>* active;
    std::atomic<bool>* overlapped;
    std::atomic<int> ticks{0};
    Latch* enough;
  };
  std::atomic<int> active{0};
  std::atomic<bool> overlapped{false};
  Latch enough(kTimers);
  PerTimer timers[kTimers];
  uint32_t ids[kTimers] = {};
  auto onTick = [](void* c) {
    auto* t = static_cast<PerTimer*>(c);
    if (t->active->fetch_add(1) != 0) t->overlapped->store(true);
    platform::sleepMs(1);  // a tick that outlasts the period of the others
    if (t->ticks.fetch_add(1) + 1 == kTicksEach) t->enough->countDown();
    t->active->fetch_sub(1);
  };
  for (int i = 0; i < kTimers; ++i) {
    timers[i].active = &active;
    timers[i].overlapped = &overlapped;
    timers[i].enough = &enough;
    ids[i] = platform::timerStart(1, onTick, &timers[i]);
    ASSERT_NE(ids[i], 0u);
    for (int j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
  }
  enough.wait();
  for (uint32_t id : ids) {
    EXPECT_EQ(platform::timerKill(id), 0u);
    platform::timerWaitIdle(id);
  }
  EXPECT_FALSE(overlapped.load());
}

TEST(MmTimerTest, KillAnswersAnErrorForUnknownKilledAndZeroIds) {
  const uint32_t id = platform::timerStart(
      1000, [](void*) {}, nullptr);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(platform::timerKill(id), 0u);
  EXPECT_NE(platform::timerKill(id), 0u);
  EXPECT_NE(platform::timerKill(0), 0u);
  EXPECT_EQ(platform::timerStart(
                0, [](void*) {}, nullptr),
            0u)
      << "period 0";
}

// What a timer's owner relies on before freeing the callback's context: after
// kill + waitIdle, the tick that was running has returned; from within the
// tick itself, waitIdle does not wait for itself.
TEST(MmTimerTest, WaitIdleWaitsForTheRunningTickButNotFromWithinIt) {
  struct Context {
    Latch entered;
    Latch release;
    std::atomic<uint32_t> id{0};
    std::atomic<int> ticks{0};
    std::atomic<bool> ended{false};
  } ctx;
  ctx.id = platform::timerStart(
      1,
      [](void* c) {
        auto* context = static_cast<Context*>(c);
        if (context->ticks.fetch_add(1) != 0) return;
        platform::timerWaitIdle(context->id.load());  // returns at once here
        context->entered.countDown();
        context->release.wait();
        context->ended = true;
      },
      &ctx);
  ASSERT_NE(ctx.id.load(), 0u);
  ctx.entered.wait();
  EXPECT_EQ(platform::timerKill(ctx.id), 0u);
  bool endedWhenIdle = false;
  Latch waiting;
  {
    RunOnThread waiter([&] {
      waiting.countDown();
      platform::timerWaitIdle(ctx.id);
      endedWhenIdle = ctx.ended.load();
    });
    waiting.wait();
    ctx.release.countDown();
  }
  EXPECT_TRUE(endedWhenIdle);
  EXPECT_EQ(ctx.ticks.load(), 1) << "no tick after the kill";
}

}  // namespace
