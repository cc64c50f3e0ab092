// A process ended in the middle of a cleanup (SIGKILL, as Task Manager or a
// logout ends it) can't restore anything itself. Its history still says the
// cleanup started; the next 系统初始化 tells the operator, with the recovery
// model the server has now, once.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool_session.h"
#include "workflow/history.h"

namespace e2e {
namespace {

using testsupport::jsonField;
using testsupport::jsonPath;

const std::vector<std::string> kRecovery{"databases", "Maroveldb", "recovery"};
constexpr const char* kChildAddress = "KLT_KILLED_CHILD_ADDRESS";
constexpr const char* kChildPassword = "KLT_KILLED_CHILD_PASSWORD";
constexpr const char* kChildState = "KLT_KILLED_CHILD_STATE";

bool cleanupSent(const testsupport::Standin& standin) {
  for (const std::string& batch : standin.eventsOf("batch")) {
    if (jsonField(batch, "text").find("SHRINKFILE") != std::string::npos) return true;
  }
  return false;
}

// This test binary again, running only the child below with `extra` added to
// the environment; -1 when it could not be started.
pid_t startChild(const std::vector<std::string>& extra) {
  std::vector<std::string> variables(extra);
  for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=KilledCleanup.DISABLED_ChildStartsACleanupAndWaits";
  std::string disabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv{self.data(), filter.data(), disabled.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Run only by the test below, in a process of its own that it kills: a window
// on the parent's stand-in and history, 系统初始化, then 立即清理日志, whose
// shrink the stand-in holds.
TEST(KilledCleanup, DISABLED_ChildStartsACleanupAndWaits) {
  const char* address = std::getenv(kChildAddress);
  ASSERT_NE(address, nullptr) << "run by KilledCleanup.TheNextInitialisationSaysSoOnce";
  ToolSession tool;
  tool.shareStateHome(std::getenv(kChildState));
  tool.writeWebConfig(u'T', address);
  tool.settings().databasePassword = text::fromUtf8(std::getenv(kChildPassword));
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  ASSERT_TRUE(tool.cleanButtonVisible());
  tool.pressButtonPlace();
  QTest::qWait(120000);  // until killed
}

TEST(KilledCleanup, TheNextInitialisationSaysSoOnce) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario("fault statement-delay \"SHRINKFILE\" 60000\n")));
  tool.writeWebConfig(u'T', tool.standin().address());
  const pid_t child = startChild({std::string(kChildAddress) + "=" + tool.standin().address(),
                                  std::string(kChildPassword) + "=" + tool.standin().password(),
                                  std::string(kChildState) + "=" + tool.stateHome()});
  ASSERT_GT(child, 0);
  const bool sent = QTest::qWaitFor([&] { return cleanupSent(tool.standin()); }, 60000);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(sent) << "the child's cleanup never reached the server";
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(lastCleanupInterrupted(text::fromUtf8(tool.historyFolder())));

  // Whatever the server made of the batch its client left, the next
  // 系统初始化 says the recovery model it reads now.
  const std::string recovery = jsonPath(tool.standin().lastState(), kRecovery);
  ASSERT_TRUE(recovery == "FULL" || recovery == "SIMPLE") << recovery;
  const Text recoveryLine =
      recovery == "FULL" ? Text(u"数据库已是完整恢复模式（FULL）")
                         : Text(
                               u"警告：数据库仍是简单恢复模式（SIMPLE），日志备份会失败；请再点一次"
                               u"“立即清理日志”，仍不行请联系Tavrel");
  ASSERT_TRUE(tool.openWindow());
  tool.clickButtonPlace();
  const std::vector<Text> told =
      tool.shown({u"上次的“立即清理日志”没有正常结束（程序在清理中途被关掉）", recoveryLine});
  const std::vector<Text> lines = tool.lines();
  ASSERT_GE(lines.size(), 10 + told.size()) << describe(lines);
  EXPECT_EQ(std::vector<Text>(lines.end() - static_cast<std::ptrdiff_t>(told.size()), lines.end()),
            told)
      << describe(lines);
  EXPECT_FALSE(lastCleanupInterrupted(text::fromUtf8(tool.historyFolder())));

  // Told once: the next 系统初始化 does not repeat it.
  tool.window().initialiseSystem();
  ASSERT_TRUE(tool.waitForStepEnd());
  ASSERT_GE(tool.lines().size(), 10u) << describe(tool.lines());
  for (const Text& line : tool.lines()) EXPECT_EQ(line.find(u"没有正常结束"), Text::npos);
}

}  // namespace
}  // namespace e2e
