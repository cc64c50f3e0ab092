/*
 * Tests rg_class_ShiZhongCaoZuo, a clock whose start(period) begins ticks that raise its tick
 * event until stop. Its timerId is nonzero while it runs and 0 otherwise. TickCounter records the
 * sender and parameter of each tick and counts two ticks down on a Latch, so the test can wait for
 * them.
 */
#include "timer_queue/timer_operation.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/platform/test_sync.h"

namespace {

struct TickCounter : ObjectBase {
  std::atomic<int> ticks{0};
  std::atomic<ObjectBase*> sender{nullptr};
  std::atomic<int32_t> parameter{0};
  testsync::Latch twoTicks{2};
  SelfLink selfLink{this};

  static int32_t onTick(ObjectBase* target, ObjectBase* sender, int32_t parameter) {
    auto* self = static_cast<TickCounter*>(target);
    self->sender = sender;
    self->parameter = parameter;
    self->ticks.fetch_add(1);
    self->twoTicks.countDown();
    return 0;
  }
};

TEST(TimerOperationTest, TicksRaiseTheEventUntilStopAndStopIsIdempotent) {
  TickCounter counter;
  rg_class_ShiZhongCaoZuo clock;
  clock.stop();  // never started: nothing to kill
  EXPECT_EQ(clock.timerId.load(), 0u);
  clock.tick.bind(&TickCounter::onTick, counter.selfLink.get(), 5);

  // A zero period is refused with 0 and starts nothing. start answers 1 only when it actually
  // starts the clock.
  EXPECT_EQ(clock.start(0), 0);
  ASSERT_EQ(clock.start(1), 1);
  EXPECT_NE(clock.timerId.load(), 0u);
  EXPECT_EQ(clock.start(1), 0) << "already running";
  counter.twoTicks.wait();
  // Ticks arrive with the clock itself as sender and the 5 given to bind as parameter.
  EXPECT_EQ(counter.sender.load(), &clock);
  EXPECT_EQ(counter.parameter.load(), 5);

  clock.stop();
  EXPECT_EQ(clock.timerId.load(), 0u);
  clock.stop();
  EXPECT_EQ(clock.timerId.load(), 0u);
  ASSERT_EQ(clock.start(1000), 1) << "can start again after a stop";
}

TEST(TimerOperationTest, CloneAndAssignCopyNeitherTheRunningEventNorTheBinding) {
  TickCounter counter;
  rg_class_ShiZhongCaoZuo running;
  running.setBaseWord(4);
  running.tick.bind(&TickCounter::onTick, counter.selfLink.get(), 0);
  ASSERT_EQ(running.start(1000), 1);

  auto clone = running.clone();
  auto* cloned = dynamic_cast<rg_class_ShiZhongCaoZuo*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->timerId.load(), 0u);
  EXPECT_FALSE(cloned->tick.bound());
  EXPECT_EQ(cloned->baseWord(), 4u);

  rg_class_ShiZhongCaoZuo idle;
  EXPECT_EQ(idle.assignFrom(running), 1);
  EXPECT_EQ(idle.baseWord(), 4u);
  EXPECT_EQ(idle.timerId.load(), 0u);
  EXPECT_FALSE(idle.tick.bound());
  EXPECT_EQ(idle.assignFrom(ObjectBase()), 0);

  // Two idle clocks with base word 4 are equal, but a running one with the same base word is not,
  // so equality also depends on whether the clock runs.
  EXPECT_TRUE(idle.equals(*cloned));
  EXPECT_FALSE(idle.equals(running)) << "an idle and a running one differ";
  // One reference is counter's own SelfLink and the other is running's binding. Neither the clone
  // nor the assigned copy took one.
  EXPECT_EQ(counter.selfLink.get()->referenceCount(), 2) << "only `running` holds the link";
}

}  // namespace
