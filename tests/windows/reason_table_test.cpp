// The reasons end to end in the Win32 window under Wine, one row of
// tests/support/reason_rows.h at a time, through the odbc backend, Wine's
// odbc32 and the host's FreeTDS. Run by reason-table-run.sh, which first
// asks this program for the rows' scenarios (--write-scenarios FOLDER), starts
// a stand-in for each, maps drive T: and then runs the table: each row writes
// T:'s web.config, opens a window and presses its buttons. Each press leaves
// the step's own lines as they always were, then the row's reasons as the
// list shows them, and nothing else.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "odbc_db/automation/automation_backend.h"
#include "odbc_db/odbc_model/odbc_model.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "tests/support/list_measure.h"
#include "tests/support/reason_rows.h"
#include "tests/windows/wide_lines.h"
#include "workflow/line_fit.h"

namespace {

using reason_rows::Row;
using reason_rows::Setup;

// A silent server fails within this login timeout, in seconds.
constexpr int32_t kShortLoginTimeoutSeconds = 2;

std::wstring environment(const wchar_t* name) {
  std::wstring value(4096, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

// A Linux path as this process sees it: Wine maps the root on Z:.
std::wstring dosPath(const std::string& unixPath) {
  std::wstring p = L"Z:" + std::wstring(unixPath.begin(), unixPath.end());
  for (wchar_t& c : p) {
    if (c == L'/') c = L'\\';
  }
  return p;
}

std::string readFile(const std::wstring& path) {
  std::string content;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) content.append(buffer, n);
    fclose(f);
  }
  return content;
}

bool writeFile(const std::wstring& path, const std::string& content) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (f == nullptr) return false;
  const bool written = fwrite(content.data(), 1, content.size(), f) == content.size();
  return fclose(f) == 0 && written;
}

// The folder where reason-table-run.sh keeps the scenarios and the addresses.
std::string tableFolder() {
  const std::wstring folder = environment(L"KLT_REASON_TABLE_DIR");
  return {folder.begin(), folder.end()};
}

// The address of the row's stand-in, as reason-table-run.sh wrote it; the
// closed address for a row without one.
std::u16string addressOf(const Row& row) {
  if (row.scenario.empty()) return std::u16string(reason_rows::kClosedAddress);
  std::string address = readFile(dosPath(tableFolder() + "/" + row.name + ".address"));
  while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
  return {address.begin(), address.end()};
}

// T:'s web.config, CR LF as on the servers: naming `address`, with an empty
// value, or without the entry.
bool writeWebConfig(Setup setup, const std::u16string& address) {
  CreateDirectoryW(L"T:\\halvo.quenby.go", nullptr);
  std::string entry = "    <add key=\"DbServerIp\" value=\"" +
                      std::string(address.begin(), address.end()) + "\" />\r\n";
  if (setup == Setup::emptyAddress) entry = "    <add key=\"DbServerIp\" value=\"\" />\r\n";
  if (setup == Setup::noAddressEntry) entry = "    <add key=\"SiteName\" value=\"halvo\" />\r\n";
  return writeFile(L"T:\\halvo.quenby.go\\web.config",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<configuration>\r\n"
                   "  <appSettings>\r\n" +
                       entry + "  </appSettings>\r\n</configuration>\r\n");
}

// The begin times the stand-in may have written for the row's open
// transaction, asked between `from` and `to`; one empty text for a row
// without one.
std::vector<std::u16string> beginTimes(const Row& row, std::time_t from, std::time_t to) {
  if (row.transactionAgeSeconds == 0) return {std::u16string()};
  std::vector<std::u16string> out;
  for (std::time_t t = from; t <= to; ++t) {
    const std::time_t begin = t - row.transactionAgeSeconds;
    std::tm local{};
    localtime_s(&local, &begin);
    out.push_back(reason_rows::timeText(local));
  }
  return out;
}

// Readable failure output: the lines in UTF-8, one a line.
std::string describe(const std::vector<std::wstring>& lines) {
  std::string out;
  for (const std::wstring& line : lines) {
    std::string utf8(line.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr)));
    out += "  [" + utf8 + "]\n";
  }
  return out;
}

// The login timeout of a row, put back when it ends.
class LoginTimeout {
 public:
  explicit LoginTimeout(int32_t seconds) : saved_(odbcmodel::defaultConnectionTimeout()) {
    odbcmodel::setDefaultConnectionTimeout(seconds);
  }
  ~LoginTimeout() { odbcmodel::setDefaultConnectionTimeout(saved_); }
  LoginTimeout(const LoginTimeout&) = delete;
  LoginTimeout& operator=(const LoginTimeout&) = delete;

 private:
  int32_t saved_;
};

class WindowsReasonTable : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    automation::setBackend(automation::Backend::odbc);
    const std::wstring password = environment(L"KLT_E2E_PASSWORD");
    ASSERT_FALSE(password.empty()) << "run through tests/windows/reason-table-run.sh";
    settings_.databasePassword = Text(password.begin(), password.end());
  }

  bool openWindow() {
    window_ = std::make_unique<rg_my_main_window>(settings_);
    if (window_->createWindow() != 1) return false;
    form_ = static_cast<HWND>(window_->nativeHandle());
    return true;
  }
  std::vector<std::wstring> lines() const {
    std::vector<std::wstring> out;
    out.reserve(static_cast<std::size_t>(window_->list().lineCount()));
    for (int32_t i = 0; i < window_->list().lineCount(); ++i)
      out.push_back(wide(window_->list().line(i)));
    return out;
  }
  // A click at the button; its step runs on the window's database thread,
  // and its lines come through the messages run here until it has ended.
  void click(int id) {
    SendMessageW(GetDlgItem(form_, id), BM_CLICK, 0, 0);
    const ULONGLONG deadline = GetTickCount64() + 120000;
    while (window_->stepRunning()) {
      ASSERT_LT(GetTickCount64(), deadline) << "the step did not end";
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        if (IsDialogMessageW(form_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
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
  // The whole list: `own` lines, then `reasons` as the list shows them.
  void expectList(const Row& row, const expected::Lines& own, const expected::Lines& reasons,
                  const std::u16string& address, std::time_t from, std::time_t to) const {
    const std::vector<std::wstring> actual = lines();
    std::vector<std::wstring> firstCandidate;
    for (const std::u16string& begin : beginTimes(row, from, to)) {
      const std::vector<std::wstring> wanted = wide(expected::joined(
          {own,
           shown(reason_rows::fill(reasons, address, begin, reason_rows::windowsPasswordHint()))}));
      if (actual == wanted) return;
      if (firstCandidate.empty()) firstCandidate = wanted;
    }
    EXPECT_EQ(actual, firstCandidate) << describe(actual);
  }

  Application app_;  // common controls and apartment-threaded COM, as the program has
  Settings settings_;
  std::unique_ptr<rg_my_main_window> window_;
  HWND form_ = nullptr;
};

TEST_P(WindowsReasonTable, TheStepsOwnLinesThenItsReasons) {
  const Row& row = GetParam();
  const std::u16string address = addressOf(row);
  ASSERT_FALSE(address.empty()) << "no stand-in address for " << row.name;
  ASSERT_TRUE(writeWebConfig(row.setup, address));
  if (row.setup == Setup::noPassword) settings_.databasePassword.clear();
  if (row.setup == Setup::wrongPassword) settings_.databasePassword = u"not-the-password";
  // ADO's 15 s otherwise; a row of its own, so one short wait.
  std::unique_ptr<LoginTimeout> shortLogin;
  if (row.scenario.find("no-answer") != std::string::npos) {
    shortLogin = std::make_unique<LoginTimeout>(kShortLoginTimeoutSeconds);
  }
  ASSERT_TRUE(openWindow());

  std::time_t from = std::time(nullptr);
  click(103);
  const expected::Lines initialised =
      row.connected ? expected::initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log",
                                                 expected::gigabyteLogSizeLine(u"1GB"))
                    : expected::connectFailureBlock();
  {
    SCOPED_TRACE("系统初始化");
    expectList(row, initialised, row.atStart, address, from, std::time(nullptr));
  }
  EXPECT_EQ(IsWindowVisible(GetDlgItem(form_, 104)) != FALSE, row.connected);
  if (!row.connected) return;

  from = std::time(nullptr);
  click(104);
  SCOPED_TRACE("立即清理日志");
  expectList(row,
             expected::joined({{expected::cleanupDoneLine()},
                               expected::afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log",
                                                            row.logAfterCleanup)}),
             row.afterCleanup, address, from, std::time(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowsReasonTable,
                         ::testing::ValuesIn(reason_rows::rowsForThisProcess()),
                         [](const ::testing::TestParamInfo<Row>& p) {
                           return std::string(p.param.name);
                         });

// FOLDER/NAME.scenario for each row of this process that has a stand-in.
int writeScenarios(const std::string& folder) {
  for (const Row& row : reason_rows::rowsForThisProcess()) {
    if (row.scenario.empty()) continue;
    if (!writeFile(dosPath(folder + "/" + row.name + ".scenario"), row.scenario)) {
      std::fprintf(stderr, "cannot write the scenario of %s in %s\n", row.name, folder.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-scenarios") return writeScenarios(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
