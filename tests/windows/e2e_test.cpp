// The Windows program's two steps end to end, run by e2e-run.sh: drive T:
// holds the web.config, the odbc backend reaches the SQL Server stand-in
// through Wine's odbc32, and the window is driven by button clicks. Cases
// that need one of the stand-in's faults skip without it; windows.cmake runs
// each with its fault.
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
#include "tests/support/list_measure.h"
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

// The stand-in's event lines of one type ("state", "login", ...), in order.
std::vector<std::string> events(const std::string& type) {
  std::string content;
  if (FILE* f = _wfopen(dosPath(environment(L"KLT_E2E_EVENT_LOG")).c_str(), L"rb")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) content.append(buffer, n);
    fclose(f);
  }
  std::istringstream log(content);
  std::string line;
  std::vector<std::string> found;
  const std::string key = "\"event\":\"" + type + "\"";
  while (std::getline(log, line)) {
    if (line.find(key) != std::string::npos) found.push_back(line);
  }
  return found;
}

// The stand-in's last "state" event: the databases as the server holds them.
std::string lastState() {
  const std::vector<std::string> states = events("state");
  return states.empty() ? std::string() : states.back();
}

// Connections the stand-in holds open now.
int openConnections() {
  return static_cast<int>(events("open").size()) - static_cast<int>(events("close").size());
}

int cleanupBatches() {
  int n = 0;
  for (const std::string& batch : events("batch"))
    n += batch.find("SHRINKFILE") != std::string::npos;
  return n;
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
  void click(int id) {
    press(id);
    ASSERT_TRUE(pumpUntil([this] { return !window_->stepRunning(); })) << "the step did not end";
  }
  // The click alone: its step runs on the window's database thread.
  void press(int id) { SendMessageW(GetDlgItem(form_, id), BM_CLICK, 0, 0); }
  // Runs the messages, as the program's loop does, until `done` holds; false
  // after `milliseconds`. A click's step runs on the window's database
  // thread, and its lines come through these messages.
  template <typename F>
  bool pumpUntil(F done, ULONGLONG milliseconds = 120000) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        if (IsWindow(form_) && IsDialogMessageW(form_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (done()) return true;
      if (GetTickCount64() >= deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  std::wstring title() const {
    const HWND label = GetDlgItem(form_, 102);
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(GetWindowTextW(label, s.data(), static_cast<int>(s.size()))));
    return s;
  }
  // Enabled states of both buttons and the check box.
  std::vector<bool> enabled() const {
    std::vector<bool> out;
    for (int id : {103, 104, 105}) out.push_back(IsWindowEnabled(GetDlgItem(form_, id)) != FALSE);
    return out;
  }
  // The cursor the window sets over its client area.
  HCURSOR clientCursor() const {
    SendMessageW(form_, WM_SETCURSOR, reinterpret_cast<WPARAM>(form_),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  }
  // 系统初始化's lines on the standard scenario: 131072 pages, the GB form,
  // then why the log is large.
  std::vector<std::wstring> standardInitialised() const {
    return wide(
        expected::joined({expected::initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log",
                                                     expected::gigabyteLogSizeLine(u"1GB")),
                          shown({expected::largeLogNothingReason()})}));
  }
  // Reasons as the list shows them: each cut to the list's width.
  std::vector<Text> shown(const std::vector<Text>& reasons) const {
    testsupport::ListMeasure measure(window_->list());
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
  EXPECT_EQ(lines(), standardInitialised());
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

// Run with the stand-in's shrink stalled for 5 s, after the switch to SIMPLE
// (windows_e2e_close_in_cleanup_test): what the window shows meanwhile, a
// click that does nothing, and a close that waits for the batch.
TEST_F(WindowsEndToEnd, CloseDuringAStalledCleanupEndsAfterTheBatchInFullRecovery) {
  if (environment(L"KLT_E2E_FAULT") != L"statement-delay SHRINKFILE 5000") {
    GTEST_SKIP() << "needs the stand-in's statement-delay fault at SHRINKFILE";
  }
  const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));        // IDC_ARROW
  const HCURSOR appStarting = LoadCursorW(nullptr, MAKEINTRESOURCEW(32650));  // IDC_APPSTARTING
  click(103);
  const std::vector<std::wstring> initialised = standardInitialised();
  ASSERT_EQ(lines(), initialised);
  // The initialisation put back what it changed.
  EXPECT_EQ(title(), L"Kestrun");
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(clientCursor(), arrow);

  press(104);
  ASSERT_TRUE(pumpUntil([] { return cleanupBatches() == 1; }));
  // The cue is posted before the batch goes out; it shows once the messages are in.
  EXPECT_TRUE(pumpUntil([this] { return title() == L"正在清理日志…"; }, 10000));
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(clientCursor(), appStarting);
  EXPECT_EQ(lines(), initialised) << "the list is left as it was";
  press(104);  // does nothing while the step runs
  const std::size_t statesBefore = events("state").size();

  SendMessageW(form_, WM_CLOSE, 0, 0);  // as the close box does
  EXPECT_TRUE(IsWindow(form_)) << "closed in the middle of the batch";
  EXPECT_EQ(title(), L"正在完成清理，完成后自动关闭…");
  ASSERT_TRUE(pumpUntil([this] { return !IsWindow(form_); }));

  EXPECT_FALSE(window_->stepRunning());
  EXPECT_EQ(cleanupBatches(), 1);
  // By the time it closed, the batch had ended and the after-report had run.
  const std::vector<std::string> states = events("state");
  ASSERT_GE(states.size(), statesBefore + 2);
  EXPECT_NE(states[statesBefore].find("\"batch\":\"completed\""), std::string::npos)
      << states[statesBefore];
  EXPECT_EQ(recoveryOfMaroveldb(states[statesBefore]), "FULL");
  EXPECT_EQ(recoveryOfMaroveldb(lastState()), "FULL");
}

// Run with 0.5 s per login (windows_e2e_close_in_initialisation_test): the
// login count in the title, then Esc stops the logins still to come, the
// open ones are closed, and the window goes without sending a statement.
TEST_F(WindowsEndToEnd, EscapeDuringASlowInitialisationStopsTheLoginsAndCloses) {
  if (environment(L"KLT_E2E_FAULT") != L"login-delay 500") {
    GTEST_SKIP() << "needs the stand-in's login-delay fault";
  }
  press(103);
  ASSERT_TRUE(pumpUntil([] { return events("login").size() >= 2; }));
  const std::wstring connecting = L"正在连接 ";
  std::wstring shown;
  ASSERT_TRUE(pumpUntil([this, &connecting, &shown] {
    shown = title();
    return shown.compare(0, connecting.size(), connecting) == 0;
  }));
  const std::size_t slash = shown.find(L'/');
  ASSERT_NE(slash, std::wstring::npos);
  EXPECT_EQ(shown.substr(slash), L"/100…");

  PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0xC0000000);
  ASSERT_TRUE(pumpUntil([this] { return !IsWindow(form_); }, 30000));

  EXPECT_FALSE(window_->stepRunning());
  EXPECT_LT(events("login").size(), 100u);
  EXPECT_TRUE(pumpUntil([] { return openConnections() == 0; }, 10000))
      << "open: " << openConnections();
  EXPECT_TRUE(events("batch").empty());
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
