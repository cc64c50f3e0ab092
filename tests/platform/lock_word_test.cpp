#include "platform/lock_word.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "tests/platform/test_sync.h"

namespace {

void pauseFor(int32_t n) {
  for (int32_t i = 0; i < n; ++i) platform::cpuPause();
}

// Several threads take the word, bump a plain counter and release it. While
// one holds it nobody else may be inside, and the word reads 0 or less: only
// release() stores 1. A taker that adds 1 back after a failed decrement lets
// the word reach 2 with nobody inside when the holder releases in between;
// then two threads get in at once, or the last one left spins for good. The
// short pauses in and between the rounds make that interleaving common.
TEST(LockWordTest, LetsOneThreadInAtATimeUnderContention) {
  constexpr int32_t kThreads = 4;
  constexpr int32_t kRounds = 200000;
  platform::LockWord word;
  int64_t counter = 0;  // plain on purpose: only ever touched under the word
  int32_t inside = 0;
  std::atomic<int64_t> overlaps{0};
  std::atomic<int64_t> freeWhileHeld{0};

  testsync::runContended(
      kThreads, kRounds,
      [&](int32_t, int32_t) {
        pauseFor(8);
        platform::LockWordGuard hold(word);
        if (inside++ != 0) overlaps.fetch_add(1);
        if (word.value() > 0) freeWhileHeld.fetch_add(1);
        pauseFor(4);
        ++counter;
        --inside;
      },
      [&] { return "lock word reads " + std::to_string(word.value()); });

  EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(freeWhileHeld.load(), 0) << "the word read above 0 while a thread held it";
  EXPECT_EQ(word.value(), 1);
}

}  // namespace
