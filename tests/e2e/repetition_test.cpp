// Many presses of "系统初始化" and "立即清理日志" in one process: the workflow on
// the real database stack (pool, record set, ODBC object model, unixODBC,
// FreeTDS) against the stand-in; the window is left out, its list is a fake.
// Every round opens 100 connections and closes the 100 of the round before.
//
// KLT_REPETITION_ROUNDS sets the number of rounds (default 100), for a shorter
// run under valgrind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "shell/database/odbc_database.h"
#include "standin.h"
#include "stress_event_tally.h"
#include "stress_resident_memory.h"
#include "tests/workflow/workflow_fakes.h"
#include "workflow/file_access.h"
#include "workflow/log_cleanup_workflow.h"

#if defined(__SANITIZE_ADDRESS__)
#define KLT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KLT_ADDRESS_SANITIZER 1
#endif
#endif

namespace e2e {
namespace {

constexpr int kPooled = rg_ShuJuKu_ODBCShuJuKu::kConnectCount;

// Resident memory may grow by this much from round 20 to round 100. The first
// rounds load the driver and fill the allocator's free lists (some 18 MB over
// ten rounds, then a few hundred KB more); after that the figure is flat. A
// pooled connection costs about 60 KB here, so a leak of one connection per
// round (4.8 MB over the 80 rounds) breaks the bound, and so does any leak of
// 50 KB per round. Under AddressSanitizer the freed-memory quarantine (256 MB)
// grows RSS by design: there LeakSanitizer checks instead, and the figures are
// only printed.
constexpr std::int64_t kGrowthBoundKb = 4 * 1024LL;

int rounds() {
  const char* value = std::getenv("KLT_REPETITION_ROUNDS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 100;
}

std::vector<Text> initialisedLines(const Text& logSizeLine) {
  const Text rule(44, u'-');
  return {u"本系列 系统环境初始化成功，请查看日志大小",
          u"小于50M就不要操作了！",
          rule,
          u"已找到数据库： MarovelDB",
          u"",
          u"数据库大小: 10MB",
          rule,
          u"已找到日志：MarovelDB_log",
          u"",
          logSizeLine};
}

std::vector<Text> cleanedLines() {
  const Text rule(44, u'-');
  return {u"已执行清理，下面是执行后结果：",
          rule,
          u"数据库： MarovelDB",
          u"",
          u"数据库大小: 10MB",
          rule,
          u"日志：MarovelDB_log",
          u"",
          u" 日志大小: 11MB"};
}

std::string describe(const std::vector<Text>& lines) {
  std::string out;
  for (const Text& line : lines) out += "  [" + text::toUtf8(line) + "]\n";
  return out;
}

// The folder that stands for disk T:, holding the web.config that names the server.
class DriveT {
 public:
  explicit DriveT(const std::string& serverAddress) {
    std::string pattern = (std::filesystem::temp_directory_path() / "klt-rep-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/halvo.quenby.go");
    std::ofstream(folder_ + "/halvo.quenby.go/web.config", std::ios::binary)
        << "<configuration><appSettings>\r\n  <add key=\"DbServerIp\" value=\"" << serverAddress
        << "\" />\r\n</appSettings></configuration>\r\n";
  }
  ~DriveT() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  DriveT(const DriveT&) = delete;
  DriveT& operator=(const DriveT&) = delete;
  DriveFolders drives() const { return {{u'T', folder_}}; }

 private:
  std::string folder_;
};

TEST(Repetition, EveryRoundReleasesItsConnectionsAndMemoryStaysFlat) {
  const int total = rounds();
  testsupport::Standin server;
  ASSERT_TRUE(
      server.start("database Maroveldb recovery FULL\n"
                   "file MarovelDB data size 1280 used 1000\n"
                   "file MarovelDB_log log size 131072 used 130000 active 1408\n"));
  const DriveT drive(server.address());
  EventTally tally(server.eventLogPath());
  std::vector<std::int64_t> residentKb;
  {
    rg_ShuJuKu_ODBCShuJuKu connection;
    rg_ShuJuKu_ODBCJiLuJi recordSet;
    OdbcDatabase database(connection, recordSet);
    const SystemFileAccess files(drive.drives());
    workflow_test::FakeWindow window;
    Text serverAddress;
    const Text password = text::fromUtf8(server.password());
    LogCleanupWorkflow workflow(window, database, files, serverAddress, password);

    for (int round = 1; round <= total; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      workflow.initialiseSystem();
      // Only the first round finds the log at its full size.
      ASSERT_EQ(window.lines, initialisedLines(round == 1 ? u"日志大小: 1GB" : u" 日志大小: 11MB"))
          << describe(window.lines);
      workflow.cleanLog();
      ASSERT_EQ(window.lines, cleanedLines()) << describe(window.lines);

      // The server holds exactly the pool's connections: this round's connect
      // closed the previous round's hundred and no other. (A connection
      // released twice is a use after free for AddressSanitizer; one never
      // released, a leak for LeakSanitizer and an open one here.)
      ASSERT_EQ(connection.pooledCount(), kPooled);
      ASSERT_TRUE(tally.waitForOpen(kPooled)) << "open at the server: " << tally.open();
      ASSERT_EQ(tally.loginsOk(), round * kPooled);
      ASSERT_EQ(tally.closes(), (round - 1) * kPooled);

      residentKb.push_back(residentKilobytes());
      std::printf("round %3d: resident %lld KB\n", round,
                  static_cast<long long>(residentKb.back()));
      std::fflush(stdout);
    }
  }

  // Destroying the connection releases every pooled connection once, and the
  // driver closes each of them.
  EXPECT_TRUE(tally.waitForOpen(0)) << "open at the server: " << tally.open();
  EXPECT_EQ(tally.closes(), total * kPooled);
  EXPECT_EQ(tally.loginsFailed(), 0);

  if (total >= 100) {
    const std::int64_t growth = residentKb[99] - residentKb[19];
    std::printf("resident growth from round 20 to round 100: %lld KB (bound %lld KB)\n",
                static_cast<long long>(growth), static_cast<long long>(kGrowthBoundKb));
#ifndef KLT_ADDRESS_SANITIZER
    EXPECT_LT(growth, kGrowthBoundKb);
#endif
  }
}

}  // namespace
}  // namespace e2e
