// The Windows program's start, run as the installer meets it: a copy of
// kestrun-log-tool.exe in a scratch folder beside its own settings file. A
// settings line the tool can't use shows the "运行时异常" box with the error
// icon, naming the file, the line and the problem; once it is dismissed the
// program ends with exit code -1, without a main window. Without a telephone
// number an information box says where to set it, and the window follows. The box is found
// among the program's top-level windows, read through its static controls and
// closed with IDOK, all from this process. (The start without a display, the
// other way to exit code -1, is no-display-run.sh.)
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/handles_win32.h"
#include "tests/windows/temp_folder.h"

namespace {

constexpr DWORD kMinusOne = 0xFFFFFFFF;  // exit code -1 as GetExitCodeProcess answers it

// A Linux path as this process sees it: Wine maps the root on Z:.
std::wstring dosPath(const std::string& unixPath) {
  std::wstring p = L"Z:";
  for (const char c : unixPath) p += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return p;
}

std::wstring windowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

class FailedStart : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = folder_.copy(dosPath(KLT_TOOL_EXECUTABLE), L"kestrun-log-tool.exe");
    ASSERT_FALSE(exe_.empty()) << "can't copy " << KLT_TOOL_EXECUTABLE;
    ini_ = folder_.path() + L"\\kestrun-log-tool.ini";
  }

  void start() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(exe_.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                               folder_.path().c_str(), &startup, &info))
        << GetLastError();
    process_.reset(info.hProcess);
    thread_.reset(info.hThread);
    processId_ = info.dwProcessId;
  }

  // The program's top-level window with this caption, waited for up to
  // `tenthsOfASecond` (60 s unless told).
  HWND waitForWindow(const std::wstring& caption, int tenthsOfASecond = 600) {
    struct Search {
      DWORD processId;
      const std::wstring* caption;
      HWND found;
    } search{processId_, &caption, nullptr};
    for (int i = 0; i < tenthsOfASecond && search.found == nullptr; ++i) {
      EnumWindows(
          [](HWND hwnd, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner != s->processId || windowText(hwnd) != *s->caption) return TRUE;
            s->found = hwnd;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&search));
      if (search.found == nullptr && WaitForSingleObject(process_.get(), 100) == WAIT_OBJECT_0) {
        break;  // ended without it
      }
    }
    return search.found;
  }

  // The exit code once the program has ended (STILL_ACTIVE after 60 s).
  DWORD exitCode() {
    WaitForSingleObject(process_.get(), 60000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.get(), &code);
    if (code == STILL_ACTIVE) TerminateProcess(process_.get(), 1);
    return code;
  }

  TempFolder folder_;
  std::wstring exe_;
  std::wstring ini_;
  win32::Handle process_;
  win32::Handle thread_;
  DWORD processId_ = 0;
};

// The texts and the icon of a message box's static controls.
struct BoxContent {
  std::wstring text;
  HICON icon = nullptr;
};

BoxContent readBox(HWND box) {
  BoxContent content;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM context) -> BOOL {
        auto* c = reinterpret_cast<BoxContent*>(context);
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        if (_wcsicmp(cls, L"Static") != 0) return TRUE;
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
          c->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        } else if (GetWindowTextLengthW(child) > 0) {
          c->text = windowText(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&content));
  return content;
}

TEST_F(FailedStart, UnusableSettingsLinesShowTheBoxAndEndWithMinusOne) {
  folder_.write(L"kestrun-log-tool.ini",
                "\xEF\xBB\xBFsupportPhonenumber = 0571-8888 6666\r\ncolour = blue ; a typo\r\n"
                "databasePassword = Secret#1\r\n");
  start();
  const HWND box = waitForWindow(L"运行时异常");
  ASSERT_NE(box, nullptr) << "no 运行时异常 box; exit code " << exitCode();

  // The problems, one a line, from the line after "描述为: ".
  const BoxContent content = readBox(box);
  const std::wstring file = L"设置文件 " + ini_ + L" 第 ";
  EXPECT_EQ(content.text,
            L"俘获到异常,代码值为: 0, 描述为: \n" + file +
                L"1 行：未知的设置项 supportPhonenumber\n" + file + L"2 行：未知的设置项 colour\n" +
                file +
                L"3 行：databasePassword 不能写在设置文件中，请用 cmdkey "
                L"/generic:kestrun-log-tool /user:sa /pass 保存在 Windows 凭据管理器中");
  // An icon handle belongs to the process that loaded it, so only its presence
  // is compared: a box without MB_ICONERROR (or another MB_ICON*) has none.
  EXPECT_NE(content.icon, nullptr);
  // The program waits for the operator.
  EXPECT_EQ(WaitForSingleObject(process_.get(), 500), static_cast<DWORD>(WAIT_TIMEOUT));

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(exitCode(), kMinusOne);
}

// An installation without its settings file starts, but first says that the
// caption has no telephone number and which file sets it.
TEST_F(FailedStart, WithoutTheSettingsFileABoxSaysWhereToSetTheNumberFirst) {
  start();
  const HWND box = waitForWindow(L"Kestrun 日志清理工具");
  ASSERT_NE(box, nullptr) << "no box before the window; exit code " << exitCode();
  const BoxContent content = readBox(box);
  EXPECT_EQ(content.text, L"未设置联系电话（supportPhoneNumber），请在 " + ini_ + L" 中设置");
  EXPECT_NE(content.icon, nullptr);
  // No main window until the operator has read it.
  EXPECT_EQ(WaitForSingleObject(process_.get(), 500), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(waitForWindow(L"Tavrel-小工具，联系电话：", 1), nullptr);

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  const HWND window = waitForWindow(L"Tavrel-小工具，联系电话：");
  ASSERT_NE(window, nullptr) << "no main window after the box; exit code " << exitCode();
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(exitCode(), 0u);
}

}  // namespace
