// The controls' enabled state, focus and the label's text, on Win32 child windows.
#include <string>

#include "shell/native_win32.h"

void Control::setEnabled(bool enabled) {
  if (hasWindow()) EnableWindow(native()->hwnd, enabled ? TRUE : FALSE);
}

bool Control::isEnabled() const { return hasWindow() && IsWindowEnabled(native()->hwnd) != FALSE; }

// GetFocus only sees the focus window of the calling thread's message queue, so a call from
// another thread answers false.
bool Control::hasFocus() const { return hasWindow() && GetFocus() == native()->hwnd; }

void Control::setFocus() {
  if (hasWindow()) SetFocus(native()->hwnd);
}

void Label::setText(const Text& text) {
  if (hasWindow()) SetWindowTextW(native()->hwnd, win32::wide(text));
}

Text Label::text() const {
  if (!hasWindow()) return {};
  const HWND hwnd = native()->hwnd;
  // One unit more for the terminator that GetWindowTextW writes; a length of zero still gives a
  // one-unit buffer.
  std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
  // got counts the units copied, without the terminator; zero or less, as on failure, gives empty
  // text.
  return win32::fromWide(buffer.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}
