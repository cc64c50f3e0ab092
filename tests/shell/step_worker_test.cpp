// The window's database thread: one task at a time, in order, on a thread of
// its own; finish runs the last task after the queued ones and refuses more.
#include "shell/step_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/thread.h"
#include "tests/platform/test_sync.h"

namespace {

TEST(StepWorker, RunsTasksInOrderOnOneOtherThreadAndTheLastOneAtFinish) {
  std::vector<int> ran;
  std::vector<uint64_t> threads;
  StepWorker worker;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(worker.post([&ran, &threads, i] {
      ran.push_back(i);
      threads.push_back(platform::currentThreadId());
    }));
  }
  worker.finish([&ran, &threads] {
    ran.push_back(99);
    threads.push_back(platform::currentThreadId());
  });

  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99}));
  ASSERT_EQ(threads.size(), 11u);
  for (const uint64_t id : threads) {
    EXPECT_EQ(id, threads.front());
    EXPECT_NE(id, platform::currentThreadId());
  }

  // Refused once finished: the task is let go without running.
  auto token = std::make_shared<int>(0);
  EXPECT_FALSE(worker.post([token] { ++*token; }));
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(*token, 0);
}

// Each task's captures are released on the worker, before the next task runs.
TEST(StepWorker, ATaskIsReleasedOnTheWorkerBeforeTheNextOneRuns) {
  class Probe {
   public:
    explicit Probe(std::vector<uint64_t>& releasedOn) : releasedOn_(releasedOn) {}
    ~Probe() { releasedOn_.push_back(platform::currentThreadId()); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

   private:
    std::vector<uint64_t>& releasedOn_;
  };
  std::vector<uint64_t> releasedOn;
  std::vector<size_t> releasedBefore;
  uint64_t workerId = 0;
  StepWorker worker;
  worker.post([probe = std::make_shared<Probe>(releasedOn), &workerId] {
    workerId = platform::currentThreadId();
  });
  worker.post([&releasedOn, &releasedBefore] { releasedBefore.push_back(releasedOn.size()); });
  worker.finish({});
  EXPECT_EQ(releasedBefore, std::vector<size_t>{1});
  ASSERT_EQ(releasedOn.size(), 1u);
  EXPECT_EQ(releasedOn.front(), workerId);
}

TEST(StepWorker, TasksPostedFromManyThreadsRunOnceEachAndInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  std::vector<std::vector<int>> seen(kThreads);  // touched on the worker only
  std::atomic<int> refused{0};
  StepWorker worker;
  testsync::runContended(
      kThreads, kRounds,
      [&](int32_t thread, int32_t round) {
        if (!worker.post(
                [&seen, thread, round] { seen[static_cast<size_t>(thread)].push_back(round); })) {
          ++refused;
        }
      },
      [] { return "posting"; });
  worker.finish({});
  EXPECT_EQ(refused.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[static_cast<size_t>(t)].size(), static_cast<size_t>(kRounds)) << t;
    for (int r = 0; r < kRounds; ++r)
      EXPECT_EQ(seen[static_cast<size_t>(t)][static_cast<size_t>(r)], r);
  }
}

}  // namespace
