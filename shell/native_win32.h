#pragma once
// Shared by the Win32 files of the shell: the native parts of forms and
// controls, and the conversions from the shell's descriptions to GDI's.
#include <windows.h>

#include "platform/handles_win32.h"
#include "platform/text.h"
#include "shell/controls.h"
#include "shell/form.h"

struct Form::Native {
  HWND hwnd = nullptr;        // destroyed by ~Form, or already by the close box
  win32::Font defaultFont;    // the default GUI face at 9 points, for every control without its own
  int32_t pendingAlpha = -1;  // setOpacity before the window exists
  bool busyCursor = false;    // WM_SETCURSOR shows IDC_APPSTARTING over the client area
};

struct Control::Native {
  HWND hwnd = nullptr;  // cleared when the parent window goes away
  Control* owner = nullptr;
  EventBinding* click = nullptr;  // buttons only: raised on BN_CLICKED
  win32::Font font;               // the control's own font, if it has one
  Colour textColour;
  Colour backColour;
  win32::Brush backBrush;  // only for an RGB background; system colours use the system's brushes
};

namespace win32 {

inline const wchar_t* wide(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }
inline Text fromWide(const wchar_t* s, std::size_t n) {
  return Text(reinterpret_cast<const char16_t*>(s), n);
}

// Vertical dots per inch of the screen (96 unless the system is scaled).
int screenDpi();
// The default GUI font's description with the face, height and weight of
// `font`: height -(dpi x points / 72) rounded to the nearest pixel, weight 700
// or 400, proof quality, default character set, pitch and family. The
// default font gives the default GUI face with -(dpi x 9 / 72), truncated.
LOGFONTW logFontFor(const FontSpec& font, int dpi);
HFONT createFont(const FontSpec& font);
// COLORREF of a colour that is not the default.
COLORREF colourRef(const Colour& c);
// The brush that paints a control's background (WM_CTLCOLOR*): a system brush,
// or the control's own for an RGB colour; null for the default.
HBRUSH backgroundBrush(Control::Native& control);
// The native part behind a child window made by Control, or null.
Control::Native* controlOf(HWND child);

}  // namespace win32
