// The form as a Win32 top-level window: fixed frame, centred, button-face
// background, icon 100, layered for its opacity. It routes its children's
// notifications back to their wrappers: BN_CLICKED raises the button's click
// event, WM_CTLCOLOR* paints a control in its own colours.
#include "shell/native_win32.h"

namespace {

constexpr wchar_t kClassName[] = L"KestrunLogToolForm";
// There is no thick frame and no maximise box, so the size is fixed; WS_CLIPCHILDREN keeps the
// form's painting off its controls.
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Lets Tab and IsDialogMessage move through the child controls as in a dialog.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
constexpr int kIconResource = 100;

// Null until WM_NCCREATE stores the form, and null again after WM_NCDESTROY clears it.
Form* formOf(HWND hwnd) { return reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

bool modifierDown() {
  // GetKeyState is negative while the key is held down.
  return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

// The children go with their parent; their wrappers must not touch them after.
BOOL CALLBACK forgetChild(HWND child, LPARAM) {
  if (Control::Native* c = win32::controlOf(child)) c->hwnd = nullptr;
  return TRUE;
}

LRESULT controlColour(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Starts from the default colours and brush, then overrides only what the control sets; a child
  // with no native part keeps the defaults.
  LRESULT brush = DefWindowProcW(hwnd, message, wParam, lParam);
  Control::Native* c = win32::controlOf(reinterpret_cast<HWND>(lParam));
  if (c == nullptr) return brush;
  const HDC dc = reinterpret_cast<HDC>(wParam);
  if (!c->textColour.isDefault()) SetTextColor(dc, win32::colourRef(c->textColour));
  if (!c->backColour.isDefault()) {
    SetBkColor(dc, win32::colourRef(c->backColour));
    // Returning this brush makes Windows fill the control's background with the control's own
    // colour.
    brush = reinterpret_cast<LRESULT>(win32::backgroundBrush(*c));
  }
  return brush;
}

LRESULT CALLBACK formProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message that carries the create parameter (createWindow passes this);
  // messages before it find no form and go to DefWindowProc.
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->native()->hwnd = hwnd;  // createControls, called in WM_CREATE, needs it
  }
  Form* form = formOf(hwnd);
  if (form == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);

  switch (message) {
    case WM_CREATE:
      // -1 makes CreateWindowExW fail, and Form::create answer 0.
      return form->createControls() == 1 ? 0 : -1;
    case WM_COMMAND: {
      auto* const child = reinterpret_cast<HWND>(lParam);
      // Check boxes send BN_CLICKED too; only children whose native part holds a click event raise
      // it, with the owning control as sender.
      if (child != nullptr && HIWORD(wParam) == BN_CLICKED) {
        Control::Native* c = win32::controlOf(child);
        if (c != nullptr && c->click != nullptr) c->click->raise(c->owner);
        return 0;
      }
      // IsDialogMessage turns Esc into IDCANCEL; only a plain Esc closes.
      if (child == nullptr && LOWORD(wParam) == IDCANCEL && !modifierDown()) {
        // Posted rather than handled here, so Esc closes through WM_CLOSE and closeRequested as
        // the close box does.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      // Returning without DefWindowProc keeps the window open.
      if (!form->closeRequested()) return 0;
      break;  // DefWindowProc destroys the window
    case WM_SETCURSOR:
      // Only over the client area; the caption and frame keep their usual cursors.
      if (form->native()->busyCursor && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32650)));  // IDC_APPSTARTING
        return TRUE;
      }
      break;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return controlColour(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      // Clears each wrapper's handle before the children are destroyed, so Control destructors
      // skip DestroyWindow on handles that are already gone.
      EnumChildWindows(hwnd, forgetChild, 0);
      // Destroying the form ends the message loop.
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // The last message: from here on hasWindow answers false and any late message falls to
      // DefWindowProc.
      form->native()->hwnd = nullptr;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool registerFormClass(HINSTANCE instance) {
  // The static registers once per process; if registration fails, the atom stays 0 and every later
  // call answers false.
  static const ATOM atom = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = formProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    // A system colour index plus one is the class-background form of a system brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  return atom != 0;
}

void applyOpacity(HWND hwnd, int32_t alpha) {
  const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  // The layered style must be on before SetLayeredWindowAttributes applies; alpha is expected in
  // 0..255.
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(hwnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

}  // namespace

namespace win32 {

Control::Native* controlOf(HWND child) {
  // Answers the native part Control::nativeCreate stored, or null for a null handle.
  if (child == nullptr) return nullptr;
  return reinterpret_cast<Control::Native*>(GetWindowLongPtrW(child, GWLP_USERDATA));
}

}  // namespace win32

Form::Form() : native_(std::make_unique<Native>()) {}

Form::~Form() {
  // DestroyWindow runs WM_DESTROY, which detaches the children and posts quit.
  if (native_->hwnd != nullptr) DestroyWindow(native_->hwnd);
}

void Form::setCaption(const Text& caption) {
  caption_ = caption;
  if (native_->hwnd != nullptr) SetWindowTextW(native_->hwnd, win32::wide(caption_));
}

bool Form::hasWindow() const { return native_->hwnd != nullptr; }

void* Form::nativeHandle() const { return native_->hwnd; }

void Form::close() {
  if (native_->hwnd != nullptr) SendMessageW(native_->hwnd, WM_CLOSE, 0, 0);
}

void Form::showBusyCursor(bool busy) {
  // Stored first, so the next WM_SETCURSOR uses it even when the cursor is elsewhere now.
  native_->busyCursor = busy;
  // The cursor changes at once when it is over the window, not at its next move.
  POINT at{};
  const HWND form = native_->hwnd;
  if (form == nullptr || !GetCursorPos(&at)) return;
  const HWND pointed = WindowFromPoint(at);
  // Over a child, the child's default handling passes WM_SETCURSOR up to formProc, which checks
  // busyCursor.
  if (pointed != form && !IsChild(form, pointed)) return;
  // The hit-test code goes in the low word, as a real mouse move would send it.
  const LRESULT hit = SendMessageW(pointed, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(pointed, WM_SETCURSOR, reinterpret_cast<WPARAM>(pointed),
               MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

void Form::setOpacity(int32_t alpha) {
  if (native_->hwnd != nullptr) {
    applyOpacity(native_->hwnd, alpha);
  } else {
    // Kept for createWindow, which applies it only when it is 0 or more.
    native_->pendingAlpha = alpha;
  }
}

int32_t Form::createWindow() {
  if (native_->hwnd != nullptr) return 0;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerFormClass(instance)) return 0;

  // Outer size: the client area enlarged by the frame of these styles (no menu).
  RECT outer{0, 0, clientWidth(), clientHeight()};
  AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // Integer division: a 506-wide window on a 1920-wide screen gets left = 707.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  // Created before the window, because createControls runs inside CreateWindowExW and the controls
  // take this font.
  native_->defaultFont.reset(win32::createFont(FontSpec{}));
  const HWND hwnd = CreateWindowExW(kExStyle, kClassName, win32::wide(caption_), kStyle, left, top,
                                    width, height, nullptr, nullptr, instance, this);
  if (hwnd == nullptr) return 0;
  // An opacity set before the window existed is applied now.
  if (native_->pendingAlpha >= 0) applyOpacity(hwnd, native_->pendingAlpha);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(native_->defaultFont.get()), FALSE);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  // As a dialog does: the keyboard starts on the first tab stop.
  if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) SetFocus(first);
  return 1;
}
