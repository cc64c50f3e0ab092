// The control wrappers as Win32 child windows: LISTBOX, STATIC and BUTTON.
// Each child carries its wrapper's native part in GWLP_USERDATA, through
// which the form routes clicks and colours back (form_win32.cpp).
#include <algorithm>

#include "shell/native_win32.h"

namespace {

// Styles of each kind of control from its flags.
DWORD listBoxStyle(uint32_t f) {
  using namespace control_flags;
  // One column, unsorted, single selection, never a horizontal scroll bar.
  DWORD s = 0;
  if (f & verticalScroll) s |= WS_VSCROLL;
  if (f & notifyParent) s |= LBS_NOTIFY;
  if (f & expandTabs) s |= LBS_USETABSTOPS;
  if (f & noIntegralHeight) s |= LBS_NOINTEGRALHEIGHT;
  if (!(f & borderless)) s |= WS_BORDER;
  return s;
}

DWORD labelStyle(uint32_t f) {
  using namespace control_flags;
  DWORD s = (f & centred) ? (SS_CENTER | SS_CENTERIMAGE) : SS_LEFT;
  if (f & noPrefix) s |= SS_NOPREFIX;
  return s;
}

DWORD buttonStyle(uint32_t f, DWORD kind) {
  return kind | ((f & control_flags::wrapText) ? BS_MULTILINE : 0);
}

// A window's device context with its own font selected, for measuring text as
// the window draws it; both are given back at the end of the scope.
class FontDc {
 public:
  explicit FontDc(HWND window)
      : window_(window),
        dc_(GetDC(window)),
        old_(dc_ != nullptr ? SelectObject(dc_, reinterpret_cast<HGDIOBJ>(
                                                    SendMessageW(window, WM_GETFONT, 0, 0)))
                            : nullptr) {}
  ~FontDc() {
    if (dc_ == nullptr) return;
    if (old_ != nullptr) SelectObject(dc_, old_);
    ReleaseDC(window_, dc_);
  }
  FontDc(const FontDc&) = delete;
  FontDc& operator=(const FontDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ old_;
};

// Pixels the list box keeps free beside an item's text (it draws the text a
// pixel or two in from the item's left edge).
constexpr LONG kListTextMargin = 4;

}  // namespace

Control::Control() : native_(std::make_unique<Native>()) {}

Control::~Control() {
  if (native_->hwnd != nullptr) DestroyWindow(native_->hwnd);
}

bool Control::hasWindow() const { return native_->hwnd != nullptr; }

void* Control::nativeHandle() const { return native_->hwnd; }

int32_t Control::nativeCreate(Form& parent, const CreateArgs& args, Kind kind) {
  if (native_->hwnd != nullptr || !parent.hasWindow()) return 0;
  const wchar_t* className = L"BUTTON";
  DWORD style = WS_CHILD;
  switch (kind) {
    case Kind::listBox:
      className = L"LISTBOX";
      style |= listBoxStyle(args.flags);
      break;
    case Kind::label:
      className = L"STATIC";
      style |= labelStyle(args.flags);
      break;
    case Kind::button:
      style |= buttonStyle(args.flags, BS_PUSHBUTTON);
      break;
    case Kind::checkBox:  // a click toggles it
      style |= buttonStyle(args.flags, BS_AUTOCHECKBOX);
      break;
  }
  if (args.flags & control_flags::visible) style |= WS_VISIBLE;
  if (args.flags & control_flags::tabStop) style |= WS_TABSTOP;

  const HWND hwnd = CreateWindowExW(
      0, className, win32::wide(args.text), style, args.rect.left, args.rect.top, args.rect.width,
      args.rect.height, static_cast<HWND>(parent.nativeHandle()),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)), GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) return 0;

  Native& n = *native_;
  n.hwnd = hwnd;
  n.owner = this;
  n.textColour = args.textColour;
  n.backColour = args.backColour;
  if (kind == Kind::button) n.click = &static_cast<Button*>(this)->clickEvent();
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&n));

  if (!args.font.isDefault()) n.font.reset(win32::createFont(args.font));
  const HFONT font = n.font ? n.font.get() : parent.native()->defaultFont.get();
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  if (kind == Kind::listBox) {
    // The list sets its line height from the font; lines get the extra pixels on top.
    if (args.extraLineHeight != 0) {
      const LRESULT height = SendMessageW(hwnd, LB_GETITEMHEIGHT, 0, 0);
      if (height > 0) SendMessageW(hwnd, LB_SETITEMHEIGHT, 0, height + args.extraLineHeight);
    }
    if (args.flags & control_flags::borderless) {
      // No border, no edge of any kind, and no dropped files.
      const LONG_PTR s = GetWindowLongPtrW(hwnd, GWL_STYLE);
      SetWindowLongPtrW(hwnd, GWL_STYLE, s & ~static_cast<LONG_PTR>(WS_BORDER));
      const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
      SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                        ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE |
                                                    WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES));
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
  }
  return 1;
}

void Control::nativeSetVisible(bool visible) {
  ShowWindow(native_->hwnd, visible ? SW_SHOW : SW_HIDE);
}

bool Control::nativeIsVisible() const {
  return (GetWindowLongPtrW(native_->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

int32_t ListBox::appendLine(const Text& line) {
  if (!hasWindow()) return -1;
  const HWND hwnd = native()->hwnd;
  const LRESULT index =
      SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::wide(line)));
  if (index < 0) return -1;  // LB_ERR or LB_ERRSPACE
  SendMessageW(hwnd, LB_SETITEMDATA, static_cast<WPARAM>(index), 0);
  return static_cast<int32_t>(index);
}

void ListBox::clear() {
  if (hasWindow()) SendMessageW(native()->hwnd, LB_RESETCONTENT, 0, 0);
}

int32_t ListBox::lineCount() const {
  if (!hasWindow()) return 0;
  const LRESULT n = SendMessageW(native()->hwnd, LB_GETCOUNT, 0, 0);
  return n < 0 ? 0 : static_cast<int32_t>(n);
}

Text ListBox::line(int32_t index) const {
  if (!hasWindow() || index < 0) return {};
  const HWND hwnd = native()->hwnd;
  const LRESULT length = SendMessageW(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(hwnd, LB_GETTEXT, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(buffer.data()));
  if (got < 0) return {};
  return win32::fromWide(buffer.data(), static_cast<std::size_t>(got));
}

bool ListBox::fitsOneLine(const Text& line) const {
  if (!hasWindow()) return true;
  const HWND hwnd = native()->hwnd;
  // The window's width holds the scroll bar when it shows; keep its room
  // free when it does not.
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  const LONG room = (frame.right - frame.left) - GetSystemMetrics(SM_CXVSCROLL) - kListTextMargin;
  const FontDc dc(hwnd);
  SIZE size{};
  if (dc.get() == nullptr ||
      !GetTextExtentPoint32W(dc.get(), win32::wide(line), static_cast<int>(line.size()), &size)) {
    return true;  // nothing to measure with: the line is left whole
  }
  return size.cx <= room;
}

void ListBox::showLine(int32_t index) {
  if (!hasWindow() || index < 0 || index >= lineCount()) return;
  const HWND hwnd = native()->hwnd;
  const LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
  const LRESULT height = SendMessageW(hwnd, LB_GETITEMHEIGHT, 0, 0);
  RECT client{};
  GetClientRect(hwnd, &client);
  const LRESULT rows = height > 0 ? std::max<LRESULT>(1, client.bottom / height) : 1;
  if (index < top) {
    SendMessageW(hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  } else if (index >= top + rows) {
    SendMessageW(hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(index - rows + 1), 0);
  }
}

bool CheckBox::isChecked() const {
  return hasWindow() && SendMessageW(native()->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
