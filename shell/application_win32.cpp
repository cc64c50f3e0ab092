// The Windows program: common controls and apartment-threaded COM for the
// user-interface thread, and a message loop that gives the windows dialog
// keyboard handling (Tab, Shift+Tab, Space, Esc) through IsDialogMessage.
// clang-format off
#include <windows.h>  // before the other system headers
// clang-format on
#include <commctrl.h>

#include <cstdio>

#include "platform/com_apartment.h"
#include "shell/application.h"
#include "shell/native_win32.h"

struct Application::Native {
  platform::ComApartment com;
};

Application::Application() : native_(std::make_unique<Native>()) {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);
}

Application::~Application() = default;

int32_t Application::runMessageLoop() {
  MSG msg{};
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) return -1;
    const HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && IsDialogMessageW(root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int32_t>(msg.wParam);
}

void Application::showMessage(MessageIcon icon, const Text& caption, const Text& message) {
  const UINT iconFlag = icon == MessageIcon::error     ? MB_ICONERROR
                        : icon == MessageIcon::warning ? MB_ICONWARNING
                                                       : MB_ICONINFORMATION;
  MessageBoxW(nullptr, win32::wide(message), win32::wide(caption), MB_OK | iconFlag);
}
