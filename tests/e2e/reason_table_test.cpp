// The reasons end to end, one row of tests/support/reason_rows.h at a time:
// the real window offscreen, the FreeTDS driver and a stand-in of the row's
// own. Each press leaves the step's own lines as they always were, then the
// row's reasons as the list shows them, and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/reason_rows.h"
#include "tool_session.h"

namespace e2e {
namespace {

using reason_rows::Row;
using reason_rows::Setup;

// The begin times the stand-in may have written for the row's open
// transaction, asked between `from` and `to`; one empty text for a row
// without one.
std::vector<Text> beginTimes(const Row& row, std::time_t from, std::time_t to) {
  if (row.transactionAgeSeconds == 0) return {Text()};
  std::vector<Text> out;
  for (std::time_t t = from; t <= to; ++t) {
    const std::time_t begin = t - row.transactionAgeSeconds;
    std::tm local{};
    localtime_r(&begin, &local);
    out.push_back(reason_rows::timeText(local));
  }
  return out;
}

// The whole list: `own` lines, then `reasons` as the list shows them.
void expectList(const ToolSession& tool, const Row& row, const expected::Lines& own,
                const expected::Lines& reasons, const Text& address, std::time_t from,
                std::time_t to) {
  const std::vector<Text> actual = tool.lines();
  std::vector<Text> firstCandidate;
  for (const Text& begin : beginTimes(row, from, to)) {
    const std::vector<Text> wanted = expected::joined(
        {own,
         tool.shown(reason_rows::fill(reasons, address, begin, reason_rows::linuxPasswordHint()))});
    if (actual == wanted) return;
    if (firstCandidate.empty()) firstCandidate = wanted;
  }
  EXPECT_EQ(actual, firstCandidate) << describe(actual);
}

void writeWebConfigWithoutAddress(ToolSession& tool) {
  tool.writeWebConfig(u'T', "");
  std::ofstream(tool.settings().driveFolders.at(u'T') + "/halvo.quenby.go/web.config",
                std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<configuration>\r\n  <appSettings>\r\n"
         "    <add key=\"SiteName\" value=\"halvo\" />\r\n"
         "  </appSettings>\r\n</configuration>\r\n";
}

class ReasonTable : public ::testing::TestWithParam<Row> {};

TEST_P(ReasonTable, TheStepsOwnLinesThenItsReasons) {
  const Row& row = GetParam();
  ToolSession tool;
  Text address(reason_rows::kClosedAddress);
  tool.settings().databasePassword = u"a-password";  // the stand-in's, once it runs
  if (!row.scenario.empty()) {
    ASSERT_TRUE(tool.startStandin(row.scenario));
    address = text::fromUtf8(tool.standin().address());
  }
  tool.writeWebConfig(u'T', text::toUtf8(address));
  switch (row.setup) {
    case Setup::none:
    case Setup::closedPort:
    case Setup::noDriver:  // the process's environment (reason_table.cmake)
      break;
    case Setup::noAddressEntry:
      writeWebConfigWithoutAddress(tool);
      break;
    case Setup::emptyAddress:
      tool.writeWebConfig(u'T', "");
      break;
    case Setup::noPassword:
      tool.settings().databasePassword.clear();
      // The hint names the settings folder under it.
      ::setenv("XDG_CONFIG_HOME", reason_rows::kLinuxConfigHome, 1);
      break;
    case Setup::wrongPassword:
      tool.settings().databasePassword = u"not-the-password";
      break;
  }
  ASSERT_TRUE(tool.openWindow());

  std::time_t from = std::time(nullptr);
  tool.clickButtonPlace();
  const expected::Lines initialised =
      row.connected ? expected::initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log",
                                                 expected::gigabyteLogSizeLine(u"1GB"))
                    : expected::connectFailureBlock();
  {
    SCOPED_TRACE("系统初始化");
    expectList(tool, row, initialised, row.atStart, address, from, std::time(nullptr));
  }
  EXPECT_EQ(tool.cleanButtonVisible(), row.connected);
  if (!row.connected) return;

  from = std::time(nullptr);
  tool.clickButtonPlace();
  SCOPED_TRACE("立即清理日志");
  expectList(tool, row,
             expected::joined({{expected::cleanupDoneLine()},
                               expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log",
                                                            row.logAfterCleanup)}),
             row.afterCleanup, address, from, std::time(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReasonTable, ::testing::ValuesIn(reason_rows::rowsForThisProcess()),
                         [](const ::testing::TestParamInfo<Row>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace e2e
