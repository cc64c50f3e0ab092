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
#include "workflow/line_fit.h"
#include "workflow/reason_texts.h"
#include "workflow/workflow_texts.h"

namespace {

using namespace workflow_texts;

std::wstring w(std::u16string_view t) { return std::wstring(t.begin(), t.end()); }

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

std::vector<std::wstring> report(bool initial, const std::wstring& logSizeLine) {
  const std::wstring rule(kReportRuleLength, L'-');
  return {rule, w(initial ? kDataFoundLabel : kDataAfterLabel) + L"MarovelDB",
          L"",  w(kDataSizeLabel) + L"10MB",
          rule, w(initial ? kLogFoundLabel : kLogAfterLabel) + L"MarovelDB_log",
          L"",  logSizeLine};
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
      out.push_back(w(window_->list().line(i)));
    return out;
  }
  void click(int id) { SendMessageW(GetDlgItem(form_, id), BM_CLICK, 0, 0); }

  Application app_;  // common controls and apartment-threaded COM, as the program has
  Settings settings_;
  std::unique_ptr<rg_my_main_window> window_;
  HWND form_ = nullptr;
};

TEST_F(WindowsEndToEnd, InitialiseFromDriveTThenCleanTheLog) {
  // The active node: T:\halvo.quenby.go\web.config is there, as it stands.
  ASSERT_NE(GetFileAttributesW(w(kConfigPathT).c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(recoveryOfMaroveldb(lastState()), "FULL") << lastState();

  click(103);
  std::vector<std::wstring> expected{w(kConnectedLine1), w(kConnectedLine2)};
  // 131072 pages: the GB form, which after initialisation has no leading blank.
  for (const std::wstring& l : report(true, w(kLogSizeGigabyteLabel) + L"1GB")) {
    expected.push_back(l);
  }
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(window_->currentServerAddress().substr(0, 4), u"127.");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(form_, 103)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(form_, 104)));

  click(104);
  expected = {w(kCleanupDone)};
  // The log shrank to its 1408 active pages: 11MB.
  for (const std::wstring& l : report(false, w(kLogSizeLabel) + L"11MB")) expected.push_back(l);
  EXPECT_EQ(lines(), expected);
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
  ASSERT_EQ(lines().size(), 10u);
  click(104);

  const std::wstring rule(kCleanupRuleLength, L'-');
  std::vector<std::wstring> expected{rule,
                                     w(kCleanupFailed),
                                     rule,
                                     w(kCleanupReasons),
                                     w(kCleanupReason1),
                                     w(kCleanupReason2),
                                     w(kCleanupReason3),
                                     w(kCleanupReason4)};
  // The shrink never ran: the log keeps its size.
  for (const std::wstring& l : report(false, w(kLogSizeLabel) + L"1GB")) expected.push_back(l);
  // The stand-in can't say which recovery model the database is in now.
  ListMeasure measure(window_->list());
  for (const Text& l : fitToList(measure, reason_texts::kRecoveryUnknown, 3)) {
    expected.push_back(w(l));
  }
  EXPECT_EQ(lines(), expected);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(form_, 104)));
  const std::string state = lastState();
  EXPECT_EQ(recoveryOfMaroveldb(state), "FULL") << state;
}

}  // namespace
