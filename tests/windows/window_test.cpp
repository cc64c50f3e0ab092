// The Win32 main window, checked through the Windows API from inside the
// process: frame, layered opacity, placement, controls, fonts, colours,
// keyboard, and the list after clicks that need no database.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "odbc_db/automation/automation_backend.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "tests/windows/wide_lines.h"

namespace {

std::wstring windowText(HWND h) {
  std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
  return s;
}

std::wstring className(HWND h) {
  wchar_t buffer[64] = {};
  GetClassNameW(h, buffer, 64);
  return buffer;
}

LOGFONTW fontOf(HWND h) {
  LOGFONTW lf{};
  auto* const font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
  EXPECT_NE(font, nullptr);
  GetObjectW(font, sizeof lf, &lf);
  return lf;
}

int dpi() {
  HDC dc = GetDC(nullptr);
  const int d = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return d;
}

// Runs queued messages through the dialog keyboard handling, as the program's
// loop does, without waiting for new ones.
void pump(HWND form) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    if (IsWindow(form) && IsDialogMessageW(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void setShift(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// A key press as the operator makes it: queued to the focused control.
void pressKey(HWND form, WPARAM key) {
  PostMessageW(GetFocus(), WM_KEYDOWN, key, 0);
  PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000000);
  pump(form);
}

class Win32Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = new Application;  // common controls and COM, as the program starts
    // Wine's ADO can't connect; the project's own object model goes through odbc32.
    automation::setBackend(automation::Backend::odbc);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }

  void SetUp() override {
    settings_.supportPhoneNumber = u"0571-8888 6666";
    window_ = std::make_unique<rg_my_main_window>(settings_);
    ASSERT_EQ(window_->createWindow(), 1);
    form_ = static_cast<HWND>(window_->nativeHandle());
    ASSERT_NE(form_, nullptr);
    setShift(false);
  }
  void TearDown() override {
    window_.reset();
    pump(nullptr);
  }

  HWND item(int id) const { return GetDlgItem(form_, id); }
  std::vector<std::wstring> lines() const {
    std::vector<std::wstring> out;
    const HWND list = item(101);
    const auto n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      std::wstring s(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      s.resize(static_cast<std::size_t>(
          SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()))));
      out.push_back(s);
    }
    return out;
  }
  void click(int id) {
    SendMessageW(item(id), BM_CLICK, 0, 0);
    pump(form_);
    waitForStep();
  }
  // A click starts its step on the window's database thread: its lines come
  // as the messages are pumped, until it has ended.
  void waitForStep() {
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (window_->stepRunning() && GetTickCount64() < deadline) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      pump(form_);
    }
    ASSERT_FALSE(window_->stepRunning()) << "the step did not end";
  }

  static Application* app_;
  Settings settings_;
  std::unique_ptr<rg_my_main_window> window_;
  HWND form_ = nullptr;
};

Application* Win32Window::app_ = nullptr;

TEST_F(Win32Window, FrameIsFixedLayeredCentredAndCaptioned) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(form_, GWL_STYLE));
  const DWORD wanted = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_VISIBLE;
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0u);
  const auto ex = static_cast<DWORD>(GetWindowLongPtrW(form_, GWL_EXSTYLE));
  EXPECT_EQ(ex & (WS_EX_CONTROLPARENT | WS_EX_LAYERED), WS_EX_CONTROLPARENT | WS_EX_LAYERED);

  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(form_, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 240);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

  RECT client{};
  GetClientRect(form_, &client);
  EXPECT_EQ(client.right - client.left, 500);
  EXPECT_EQ(client.bottom - client.top, 358);

  // The outer size is the client area plus the frame of these styles, and
  // the window stands in the middle of the primary screen, by integer division.
  RECT expected{0, 0, 500, 358};
  AdjustWindowRectEx(&expected, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, FALSE,
                     WS_EX_CONTROLPARENT);
  const int width = expected.right - expected.left;
  const int height = expected.bottom - expected.top;
  RECT outer{};
  GetWindowRect(form_, &outer);
  EXPECT_EQ(outer.right - outer.left, width);
  EXPECT_EQ(outer.bottom - outer.top, height);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);

  EXPECT_EQ(windowText(form_), L"Tavrel-小工具，联系电话：0571-8888 6666");
  EXPECT_NE(GetClassLongPtrW(form_, GCLP_HICON), 0);
  EXPECT_EQ(GetClassLongPtrW(form_, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
}

TEST_F(Win32Window, ControlsHaveTheirIdsPlacesTextsAndStyles) {
  struct Case {
    int id;
    const wchar_t* cls;
    RECT rect;  // left, top, right, bottom in client pixels
    std::wstring text;
    DWORD styleSet;
    DWORD styleClear;
    bool visible;
  };
  const DWORD lbsSet = WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
  const DWORD lbsClear = WS_HSCROLL | WS_BORDER | LBS_MULTICOLUMN | LBS_EXTENDEDSEL |
                         LBS_MULTIPLESEL | LBS_SORT | LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE;
  const Case cases[] = {
      {101, L"ListBox", {21, 54, 477, 302}, L"", lbsSet, lbsClear, true},
      {102,
       L"Static",
       {21, 6, 477, 46},
       L"Kestrun",
       SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX,
       WS_TABSTOP,
       true},
      {103,
       L"Button",
       {133, 310, 373, 350},
       L"系统初始化",
       WS_TABSTOP | BS_MULTILINE,
       BS_CHECKBOX,
       true},
      {104,
       L"Button",
       {133, 310, 373, 350},
       L"立即清理日志",
       WS_TABSTOP | BS_MULTILINE,
       BS_CHECKBOX,
       false},
      {105,
       L"Button",
       {21, 310, 101, 350},
       L"普通项目",
       WS_TABSTOP | BS_MULTILINE | BS_AUTOCHECKBOX,
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const HWND h = item(c.id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(_wcsicmp(className(h).c_str(), c.cls), 0) << className(h).size();
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, form_, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    if (c.id != 101) {
      EXPECT_EQ(windowText(h), c.text);
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    EXPECT_EQ(style & c.styleSet, c.styleSet);
    EXPECT_EQ(style & c.styleClear, 0u);
    EXPECT_EQ(IsWindowVisible(h) != FALSE, c.visible);
  }
  // The push buttons are plain push buttons (style 0 in the type bits).
  EXPECT_EQ(GetWindowLongPtrW(item(103), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_EQ(GetWindowLongPtrW(item(105), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  // The list has no edge of any kind and takes no dropped files.
  const auto listEx = static_cast<DWORD>(GetWindowLongPtrW(item(101), GWL_EXSTYLE));
  EXPECT_EQ(listEx & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES),
            0u);
  EXPECT_EQ(SendMessageW(item(101), LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(item(105), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Win32Window, FontsComeFromTheDefaultGuiFont) {
  LOGFONTW gui{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  struct Case {
    int id;
    std::wstring face;
    LONG height;
    LONG weight;
  };
  const int d = dpi();
  const Case cases[] = {
      {101, L"新宋体", -MulDiv(15, d, 72), FW_BOLD},
      {102, L"新宋体", -MulDiv(16, d, 72), FW_BOLD},
      {103, gui.lfFaceName, -(d * 9 / 72), gui.lfWeight},
      {104, gui.lfFaceName, -(d * 9 / 72), gui.lfWeight},
      {105, gui.lfFaceName, -(d * 9 / 72), gui.lfWeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const LOGFONTW lf = fontOf(item(c.id));
    EXPECT_EQ(std::wstring(lf.lfFaceName), c.face);
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_FALSE(lf.lfItalic || lf.lfUnderline || lf.lfStrikeOut);
  }
  for (int id : {101, 102}) {
    const LOGFONTW lf = fontOf(item(id));
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfEscapement, 0);
    EXPECT_EQ(lf.lfPitchAndFamily, DEFAULT_PITCH | FF_DONTCARE);
  }
  if (d == 96) {
    EXPECT_EQ(fontOf(item(101)).lfHeight, -20);
    EXPECT_EQ(fontOf(item(102)).lfHeight, -21);
  }

  // Each line is one pixel taller than the list font's own line height.
  HDC dc = GetDC(item(101));
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item(101), WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(item(101), dc);
  EXPECT_EQ(SendMessageW(item(101), LB_GETITEMHEIGHT, 0, 0), tm.tmHeight + 1);
}

// What the operator sees of the list's face, NSimSun (under Wine, the
// monospaced face the test prefix puts in its place): the ten lines of a
// report fit, every ASCII character is as wide as a hyphen, and the 44-hyphen
// line around the size report reaches across the list.
TEST_F(Win32Window, TenLinesFitAndHyphenLinesSpanTheList) {
  RECT list{};
  GetWindowRect(item(101), &list);
  const LRESULT row = SendMessageW(item(101), LB_GETITEMHEIGHT, 0, 0);
  EXPECT_LE(10 * row, list.bottom - list.top);

  HDC dc = GetDC(item(101));
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item(101), WM_GETFONT, 0, 0)));
  const auto width = [dc](const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  };
  const LONG hyphen = width(L"-");
  for (const wchar_t c : std::wstring(L" Mi0:_gW")) {
    EXPECT_EQ(width(std::wstring(1, c)), hyphen) << static_cast<char>(c);
  }
  EXPECT_GE(width(std::wstring(44, L'-')), (list.right - list.left) * 9 / 10);
  SelectObject(dc, old);
  ReleaseDC(item(101), dc);
}

TEST_F(Win32Window, ListAndTitleArePaintedInTheirColours) {
  struct Case {
    int id;
    UINT message;
    COLORREF text;
  };
  const Case cases[] = {{101, WM_CTLCOLORLISTBOX, RGB(0, 0, 255)},
                        {102, WM_CTLCOLORSTATIC, GetSysColor(COLOR_WINDOWTEXT)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HDC dc = GetDC(item(c.id));
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    const LRESULT brush = SendMessageW(form_, c.message, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(item(c.id)));
    EXPECT_EQ(GetTextColor(dc), c.text);
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_BTNFACE));
    ReleaseDC(item(c.id), dc);
  }
}

TEST_F(Win32Window, TabVisitsTheVisibleTabStopsInCreationOrder) {
  SetFocus(item(101));
  ASSERT_EQ(GetFocus(), item(101));
  for (int expected : {103, 105, 101, 103}) {
    pressKey(form_, VK_TAB);
    EXPECT_EQ(GetFocus(), item(expected)) << "Tab to " << expected;
  }
  setShift(true);
  for (int expected : {101, 105, 103}) {
    pressKey(form_, VK_TAB);
    EXPECT_EQ(GetFocus(), item(expected)) << "Shift+Tab to " << expected;
  }
  setShift(false);
}

TEST_F(Win32Window, EscapeClosesButShiftEscapeDoesNot) {
  SetFocus(item(101));
  setShift(true);
  pressKey(form_, VK_ESCAPE);
  setShift(false);
  EXPECT_TRUE(IsWindow(form_));
  EXPECT_TRUE(window_->hasWindow());

  // The program's own loop ends when the window goes.
  PostMessageW(item(101), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(app_->runMessageLoop(), 0);
  EXPECT_FALSE(IsWindow(form_));
  EXPECT_FALSE(window_->hasWindow());
  EXPECT_FALSE(window_->list().hasWindow());
  EXPECT_EQ(window_->appendLine(u"after close"), -1);
}

TEST_F(Win32Window, ClicksRunTheWorkflowWithoutClusterDisks) {
  // This prefix maps neither T: nor U:, as on the passive node.
  ASSERT_EQ(GetFileAttributesW(L"T:\\halvo.quenby.go\\web.config"), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(GetFileAttributesW(L"U:\\admin.quenby.go\\web.config"), INVALID_FILE_ATTRIBUTES);

  window_->appendLine(u"stale");
  click(103);
  const std::vector<std::wstring> otherNode = wide(expected::otherNodeLines());
  EXPECT_EQ(lines(), otherNode);

  // The check box only toggles.
  click(105);
  EXPECT_EQ(SendMessageW(item(105), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(lines(), otherNode);

  // Ticked, the local server is tried; nothing answers there for this test,
  // so the failure block is appended below, then why (what the driver said
  // depends on this prefix's ODBC set-up), and the buttons stay.
  settings_.databasePassword = u"pw";
  click(103);
  EXPECT_EQ(window_->currentServerAddress(), u"127.0.0.1");
  const std::vector<std::wstring> block =
      wide(expected::joined({expected::otherNodeLines(), expected::connectFailureBlock()}));
  const std::vector<std::wstring> shown = lines();
  ASSERT_GT(shown.size(), block.size());
  EXPECT_EQ(std::vector<std::wstring>(shown.begin(), shown.begin() + block.size()), block);
  const std::vector<Text>& reasons = window_->lastStepOutcome().reasons;
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_TRUE(reasons[0].starts_with(u"原因：")) << wide(reasons[0]).size();
  EXPECT_TRUE(IsWindowVisible(item(103)));
  EXPECT_FALSE(IsWindowVisible(item(104)));
}

// The keyboard around a step: Space on the focused button starts it, the
// focus comes back to the button once it has ended, and Tab and Esc work as
// before.
TEST_F(Win32Window, SpaceStartsAStepAndTabAndEscapeWorkAsBeforeAfterIt) {
  SetFocus(item(101));
  pressKey(form_, VK_TAB);
  ASSERT_EQ(GetFocus(), item(103));
  pressKey(form_, VK_SPACE);
  waitForStep();
  EXPECT_EQ(lines(), wide(expected::otherNodeLines()));
  EXPECT_EQ(GetFocus(), item(103));
  for (int expected : {105, 101, 103}) {
    pressKey(form_, VK_TAB);
    EXPECT_EQ(GetFocus(), item(expected)) << "Tab to " << expected;
  }
  pressKey(form_, VK_ESCAPE);
  EXPECT_FALSE(IsWindow(form_));
}

// Without a password nothing is tried: the failure block, then why and where
// the password is set, in lines that fit the list.
TEST_F(Win32Window, WithoutAPasswordTheReasonAndTheCmdkeyHintFit) {
  click(105);
  click(103);
  const std::vector<std::wstring> shown = lines();
  ASSERT_GE(shown.size(), 9u);
  EXPECT_EQ(shown[3], wide(expected::connectFailureBlock()[3]));
  EXPECT_EQ(shown[7], L"原因：没有设置数据库登录密码，没有连接");
  // Whole in the step's outcome; the list may break it onto further lines.
  EXPECT_EQ(window_->lastStepOutcome().reasons,
            (std::vector<Text>{u"原因：没有设置数据库登录密码，没有连接",
                               u"设置方法：用运行本工具的账户执行 cmdkey /generic:kestrun-log-tool "
                               u"/user:sa /pass"}));

  RECT list{};
  GetWindowRect(item(101), &list);
  HDC dc = GetDC(item(101));
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item(101), WM_GETFONT, 0, 0)));
  for (std::size_t i = 7; i < shown.size(); ++i) {
    SIZE size{};
    GetTextExtentPoint32W(dc, shown[i].c_str(), static_cast<int>(shown[i].size()), &size);
    EXPECT_LE(size.cx, list.right - list.left - GetSystemMetrics(SM_CXVSCROLL)) << i;
  }
  SelectObject(dc, old);
  ReleaseDC(item(101), dc);
}

// The list's measure: the longest run of one character that fits, and one
// more does not; showLine scrolls only as far as needed.
TEST_F(Win32Window, FitsOneLineMeasuresTheListsFontAndShowLineScrolls) {
  Text longest;
  while (window_->fitsOneLine(longest + u"清") && longest.size() < 200) longest += u"清";
  ASSERT_LT(longest.size(), 200u);
  EXPECT_GE(longest.size(), 15u) << "a list of 456 pixels at 20 pixels a character";
  EXPECT_FALSE(window_->fitsOneLine(longest + u"清"));

  for (int i = 0; i < 60; ++i) window_->appendLine(u"more");
  const LRESULT row = SendMessageW(item(101), LB_GETITEMHEIGHT, 0, 0);
  RECT client{};
  GetClientRect(item(101), &client);
  const LRESULT rows = client.bottom / row;
  window_->showLine(40);
  EXPECT_EQ(SendMessageW(item(101), LB_GETTOPINDEX, 0, 0), 40 - rows + 1);
  window_->showLine(5);
  EXPECT_EQ(SendMessageW(item(101), LB_GETTOPINDEX, 0, 0), 5);
  window_->showLine(6);
  window_->showLine(60);
  EXPECT_EQ(SendMessageW(item(101), LB_GETTOPINDEX, 0, 0), 5) << "in view, or no such line";
}

TEST_F(Win32Window, AppendLineAddsLastWithZeroItemData) {
  EXPECT_EQ(window_->appendLine(u"第一"), 0);
  EXPECT_EQ(window_->appendLine(u""), 1);
  EXPECT_EQ(window_->appendLine(u"third\tcolumn"), 2);
  EXPECT_EQ(lines(), (std::vector<std::wstring>{L"第一", L"", L"third\tcolumn"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(item(101), LB_GETITEMDATA, i, 0), 0);
  // The list does not scroll to a new line.
  for (int i = 0; i < 40; ++i) window_->appendLine(u"more");
  EXPECT_EQ(SendMessageW(item(101), LB_GETTOPINDEX, 0, 0), 0);
  window_->clearList();
  EXPECT_TRUE(lines().empty());
}

TEST_F(Win32Window, HideAndShowActOnTheButtons) {
  window_->hideInitButton();
  window_->showCleanButton();
  EXPECT_FALSE(IsWindowVisible(item(103)));
  EXPECT_TRUE(IsWindowVisible(item(104)));
  EXPECT_FALSE(window_->initialiseButton().isVisible());
  EXPECT_TRUE(window_->cleanupButton().isVisible());
  // Now Tab reaches the cleanup button in the place of the other.
  SetFocus(item(101));
  pressKey(form_, VK_TAB);
  EXPECT_EQ(GetFocus(), item(104));
}

}  // namespace
