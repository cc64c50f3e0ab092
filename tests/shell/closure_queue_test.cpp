// The queue of closures for the user-interface thread: order, wake calls,
// closing, and many posting threads against one draining thread.
#include "shell/closure_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/thread.h"
#include "tests/platform/test_sync.h"
#include "tests/shell/ui_thread_stand_in.h"

namespace {

// One drain runs what was queued when it began; what came meanwhile waits for
// the next wake, so the message loop gets its turn in between.
TEST(ClosureQueue, WakesForAnEmptyQueueAndLeavesWhatCameMeanwhileToTheNextWake) {
  int wakes = 0;
  ClosureQueue queue([&wakes] { ++wakes; });
  std::vector<int> ran;
  EXPECT_TRUE(queue.post([&ran] { ran.push_back(1); }));
  EXPECT_TRUE(queue.post([&ran, &queue] {
    ran.push_back(2);
    queue.post([&ran] { ran.push_back(4); });  // queued behind 3
  }));
  EXPECT_TRUE(queue.post([&ran] { ran.push_back(3); }));
  EXPECT_EQ(wakes, 1);

  EXPECT_TRUE(queue.drain());
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(wakes, 2) << "woken again for the one left";
  EXPECT_FALSE(queue.drain());
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(wakes, 2);
  queue.post([] {});
  EXPECT_EQ(wakes, 3);
}

// A closure that closes the queue (the window goes) stops the drain at once.
TEST(ClosureQueue, AClosureThatClosesTheQueueEndsTheDrain) {
  int wakes = 0;
  ClosureQueue queue([&wakes] { ++wakes; });
  bool laterRan = false;
  queue.post([&queue] { queue.close(); });
  queue.post([&laterRan] { laterRan = true; });
  EXPECT_FALSE(queue.drain());
  EXPECT_FALSE(laterRan);
  EXPECT_EQ(wakes, 1);
}

TEST(ClosureQueue, AfterCloseNothingRunsNothingWakesAndEveryClosureIsLetGo) {
  int wakes = 0;
  ClosureQueue queue([&wakes] { ++wakes; });
  auto token = std::make_shared<int>(0);
  queue.post([token] { ++*token; });
  queue.close();
  EXPECT_EQ(token.use_count(), 1) << "the queued closure was let go";

  EXPECT_FALSE(queue.post([token] { ++*token; }));
  EXPECT_EQ(token.use_count(), 1);
  queue.drain();
  EXPECT_EQ(*token, 0);
  EXPECT_EQ(wakes, 1);  // the first post's only
}

TEST(ClosureQueue, ClosuresFromManyThreadsRunOnTheDrainingThreadInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  std::vector<std::vector<int>> seen(kThreads);  // touched on the draining thread only
  std::atomic<int> elsewhere{0};
  steps_test::UiThreadStandIn ui;
  testsync::runContended(
      kThreads, kRounds,
      [&](int32_t thread, int32_t round) {
        ui.queue().post([&seen, &elsewhere, &ui, thread, round] {
          if (platform::currentThreadId() != ui.threadId()) ++elsewhere;
          seen[static_cast<size_t>(thread)].push_back(round);
        });
      },
      [] { return "posting"; });
  ui.stop();
  EXPECT_EQ(elsewhere.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[static_cast<size_t>(t)].size(), static_cast<size_t>(kRounds)) << t;
    for (int r = 0; r < kRounds; ++r) {
      EXPECT_EQ(seen[static_cast<size_t>(t)][static_cast<size_t>(r)], r);
    }
  }
}

}  // namespace
