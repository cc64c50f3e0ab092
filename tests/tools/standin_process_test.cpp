// The stand-in as a process: how it starts, refuses to start, and stops.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "odbc_client.h"
#include "standin.h"

namespace {

using testsupport::jsonField;

constexpr const char* kDatabase = "database Maroveldb\nfile MarovelDB data size 1280\n";

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StandinProcess, SigtermClosesOpenConnectionsAndExitsZero) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(kDatabase));
  standintest::OdbcConnection a, b, c;
  for (auto* conn : {&a, &b, &c}) {
    ASSERT_TRUE(SQL_SUCCEEDED(conn->connect(db.odbcConnectionString())));
  }
  ASSERT_TRUE(db.waitForOpenConnections(3));

  db.stop();
  EXPECT_EQ(db.exitCode(), 0) << readFile(db.stderrPath());
  EXPECT_EQ(db.openConnections(), 0);
  std::vector<std::string> events = db.events();
  ASSERT_FALSE(events.empty());
  // The last event must be "stopped", so shutdown is logged after the open connections are closed.
  EXPECT_EQ(jsonField(events.back(), "event"), "stopped");
}

TEST(StandinProcess, SecondInstanceOnATakenAddressFailsAndLeavesTheFirstAlone) {
  testsupport::Standin first;
  ASSERT_TRUE(first.start(kDatabase));
  testsupport::Standin second;
  // The second instance asks for the first one's address, so its bind fails; stderr must name that
  // address and port 1433.
  EXPECT_FALSE(second.start(kDatabase, first.address()));
  EXPECT_NE(readFile(second.stderrPath()).find("cannot bind " + first.address() + ":1433"),
            std::string::npos);

  ASSERT_FALSE(first.events().empty());
  EXPECT_EQ(jsonField(first.events().front(), "event"), "listening");
  standintest::OdbcConnection c;
  // The failed start left the first instance listening: a new login still succeeds.
  EXPECT_TRUE(SQL_SUCCEEDED(c.connect(first.odbcConnectionString())));
}

TEST(StandinProcess, BadScenarioIsRejectedWithItsLine) {
  testsupport::Standin db;
  EXPECT_FALSE(db.start("database Maroveldb\nfile MarovelDB data size lots\n"));
  EXPECT_NE(readFile(db.stderrPath()).find("line 2: expected a number"), std::string::npos)
      << readFile(db.stderrPath());
}

}  // namespace
