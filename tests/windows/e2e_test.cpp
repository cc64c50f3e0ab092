// The Windows program's two steps end to end, run by e2e-run.sh: drive T:
// holds the web.config, the odbc backend reaches the SQL Server stand-in
// through Wine's odbc32, and the window is driven by button clicks.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "odbc_db/automation/automation_backend.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "tests/windows/wide_lines.h"
#include "workflow/line_fit.h"

namespace {

std::wstring environment(const wchar_t* name) {
  std::wstring value(4096, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

// A Linux path as this process sees it: Wine maps the root on Z:.
std::wstring dosPath(const std::wstring& unixPath) {
  std::wstring p = L"Z:" + unixPath;
  for (wchar_t& c : p) {
    if (c == L'/') c = L'\\';
  }
  return p;
}

// The stand-in's last "state" event: the databases as the server holds them.
std::string lastState() {
  std::string content;
  if (FILE* f = _wfopen(dosPath(environment(L"KLT_E2E_EVENT_LOG")).c_str(), L"rb")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) content.append(buffer, n);
    fclose(f);
  }
  std::istringstream log(content);
  std::string line, state;
  while (std::getline(log, line)) {
    if (line.find("\"event\":\"state\"") != std::string::npos) state = line;
  }
  return state;
}

// The recovery model of Maroveldb in a state event.
std::string recoveryOfMaroveldb(const std::string& state) {
  const std::size_t db = state.find("\"Maroveldb\":{");
  if (db == std::string::npos) return {};
  const std::string key = "\"recovery\":\"";
  const std::size_t at = state.find(key, db);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  return state.substr(from, state.find('"', from) - from);
}

// Measures with the window's list, to cut a reason as the list shows it.
class ListMeasure final : public WindowOperations {
 public:
  explicit ListMeasure(const ListBox& list) : list_(list) {}
  int32_t appendLine(const Text&) override { return -1; }
  void clearList() override {}
  void hideInitButton() override {}
  void showCleanButton() override {}
  bool plainProjectChecked() override { return false; }
  bool fitsOneLine(const Text& line) override { return list_.fitsOneLine(line); }
  void showLine(int32_t) override {}

 private:
  const ListBox& list_;
};

class WindowsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    automation::setBackend(automation::Backend::odbc);
    const std::wstring password = environment(L"KLT_E2E_PASSWORD");
    ASSERT_FALSE(password.empty()) << "run through tests/windows/e2e-run.sh";
    settings_.databasePassword = Text(password.begin(), password.end());
    settings_.supportPhoneNumber = u"0571-0000";
    window_ = std::make_unique<rg_my_main_window>(settings_);
    ASSERT_EQ(window_->createWindow(), 1);
    form_ = static_cast<HWND>(window_->nativeHandle());
  }

  std::vector<std::wstring> lines() const {
    std::vector<std::wstring> out;
    out.reserve(static_cast<std::size_t>(window_->list().lineCount()));
    for (int32_t i = 0; i < window_->list().lineCount(); ++i)
      out.push_back(wide(window_->list().line(i)));
    return out;
  }
  void click(int id) { SendMessageW(GetDlgItem(form_, id), BM_CLICK, 0, 0); }
  // Reasons as the list shows them: each cut to the list's width.
  std::vector<Text> shown(const std::vector<Text>& reasons) const {
    ListMeasure measure(window_->list());
    std::vector<Text> out;
    for (const Text& reason : reasons) {
      for (const Text& line : fitToList(measure, reason, 3)) out.push_back(line);
    }
    return out;
  }

  Application app_;  // common controls and apartment-threaded COM, as the program has
  Settings settings_;
  std::unique_ptr<rg_my_main_window> window_;
  HWND form_ = nullptr;
};

TEST_F(WindowsEndToEnd, InitialiseFromDriveTThenCleanTheLog) {
  // The active node: T:\halvo.quenby.go\web.config is there, as it stands.
  ASSERT_NE(GetFileAttributesW(L"T:\\halvo.quenby.go\\web.config"), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(recoveryOfMaroveldb(lastState()), "FULL") << lastState();

  click(103);
  // 131072 pages: the GB form, which after initialisation has no leading blank.
  // Then why the log is large, as the list shows it.
  EXPECT_EQ(
      lines(),
      wide(expected::joined({expected::initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log",
                                                        expected::gigabyteLogSizeLine(u"1GB")),
                             shown({expected::largeLogNothingReason()})})));
  EXPECT_EQ(window_->currentServerAddress().substr(0, 4), u"127.");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(form_, 103)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(form_, 104)));

  click(104);
  // The log shrank to its 1408 active pages: 11MB.
  EXPECT_EQ(lines(),
            wide(expected::joined(
                {{expected::cleanupDoneLine()},
                 expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"11MB")})));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(form_, 104)));

  // The batch ran on the server and left the database in full recovery.
  const std::string state = lastState();
  EXPECT_EQ(recoveryOfMaroveldb(state), "FULL") << state;
  EXPECT_NE(state.find("\"MarovelDB_log\":{\"fileid\":2,\"type\":\"log\",\"size\":1408"),
            std::string::npos)
      << state;
}

// Run with the stand-in dropping the connection at the shrink, after the
// switch to SIMPLE (windows_e2e_dropped_connection_test).
TEST_F(WindowsEndToEnd, ConnectionDroppedInTheShrinkEndsInFullRecovery) {
  if (environment(L"KLT_E2E_FAULT") != L"disconnect SHRINKFILE") {
    GTEST_SKIP() << "needs the stand-in's disconnect fault at SHRINKFILE";
  }
  click(103);
  ASSERT_TRUE(IsWindowVisible(GetDlgItem(form_, 104))) << "initialised";
  click(104);

  // The shrink never ran: the log keeps its size; then why: the lost connection,
  // FULL read back after the restore, and why the log stays large.
  EXPECT_EQ(lines(),
            wide(expected::joined(
                {expected::cleanupFailureBlock(),
                 expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"1GB"),
                 shown({u"服务器答复（错误 20017）：Unexpected EOF "
                        u"from the server",
                        u"数据库已是完整恢复模式（FULL）",
                        u"日志没能缩小：日志文件末尾的部分还在使用中，"
                        u"请过几分钟再点一次“立即清理日志”（NOTHING）"})})));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(form_, 104)));
  const std::string state = lastState();
  EXPECT_EQ(recoveryOfMaroveldb(state), "FULL") << state;
}

}  // namespace
