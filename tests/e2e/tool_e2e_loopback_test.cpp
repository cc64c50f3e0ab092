// "普通项目" on a machine without the cluster disks: the local server
// 127.0.0.1 on port 1433 (a stand-in there, under the loopback_1433 lock).
#include <gtest/gtest.h>

#include "tool_session.h"

namespace e2e {
namespace {

TEST(ToolEndToEndLocalServer, TickedBoxWithoutClusterDisksUsesTheLocalServer) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario(), "127.0.0.1"));
  ASSERT_TRUE(tool.openWindow());
  tool.tickPlainProject();
  tool.clickButtonPlace();

  EXPECT_EQ(tool.lines(),
            expected::joined({expected::initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log",
                                                         expected::gigabyteLogSizeLine(u"1GB")),
                              tool.shown({expected::largeLogNothingReason()})}))
      << describe(tool.lines());
  ASSERT_FALSE(tool.standin().eventsOf("login").empty());
  EXPECT_EQ(testsupport::jsonField(tool.standin().eventsOf("login").front(), "outcome"), "ok");
}

}  // namespace
}  // namespace e2e
