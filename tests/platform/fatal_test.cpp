#include "platform/fatal.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

// Under the sanitizers an impossible allocation must answer null, as the
// system allocator does, for the process to reach its own exit.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// exit(-1): 255 as a POSIX exit status, 0xFFFFFFFF as a Windows exit code.
bool exitedWithMinusOne(int status) {
  return testing::ExitedWithCode(255)(status) || testing::ExitedWithCode(-1)(status);
}

TEST(FatalDeathTest, MemoryThatCannotBeHadEndsTheProcessWithMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(platform::allocateOrExit(SIZE_MAX / 2), exitedWithMinusOne, "");
}

}  // namespace
