// Fonts and colours of the Win32 window.
#include <algorithm>

#include "shell/native_win32.h"

namespace win32 {

int screenDpi() {
  const ScreenDc dc;
  const int dpi = dc.get() != nullptr ? GetDeviceCaps(dc.get(), LOGPIXELSY) : 0;
  // Falls back to 96 when no screen DC is available or it reports no vertical DPI.
  return dpi > 0 ? dpi : 96;
}

LOGFONTW logFontFor(const FontSpec& font, int dpi) {
  LOGFONTW lf{};
  // Starts from the stock GUI font, so every field not set below keeps its value.
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  if (font.isDefault()) {
    // Only the size changes: 9 points, truncated.
    lf.lfHeight = -(dpi * 9 / 72);
    return lf;
  }
  std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), L'\0');
  // Longer faces are cut to LF_FACESIZE-1 units, so the zero from the fill still ends the name.
  const std::size_t n = std::min<std::size_t>(font.face.size(), LF_FACESIZE - 1);
  std::copy_n(font.face.begin(), n, lf.lfFaceName);
  // At 120 DPI, 10 points gives 1200/72 = 16.67, which rounds to 17, so lfHeight is -17; a
  // negative height asks for the character height rather than the cell height.
  lf.lfHeight = -MulDiv(font.points, dpi, 72);  // rounds to the nearest pixel
  lf.lfWidth = 0;
  lf.lfEscapement = 0;
  lf.lfOrientation = 0;
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FALSE;
  lf.lfUnderline = FALSE;
  lf.lfStrikeOut = FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  return lf;
}

HFONT createFont(const FontSpec& font) {
  const LOGFONTW lf = logFontFor(font, screenDpi());
  // The caller owns the returned HFONT, which is null if creation fails.
  return CreateFontIndirectW(&lf);
}

COLORREF colourRef(const Colour& c) {
  if (c.isRgb) return RGB(c.red, c.green, c.blue);
  switch (c.system) {
    case SystemColour::buttonFace:
      return GetSysColor(COLOR_BTNFACE);
    case SystemColour::windowText:
      return GetSysColor(COLOR_WINDOWTEXT);
    case SystemColour::none:
      break;
  }
  // Any value the switch does not cover falls back to the window-text colour.
  return GetSysColor(COLOR_WINDOWTEXT);
}

HBRUSH backgroundBrush(Control::Native& control) {
  const Colour& c = control.backColour;
  if (c.isRgb) {
    // The RGB brush is made on first use and kept in the control's native part, so later
    // WM_CTLCOLOR* messages reuse it.
    if (!control.backBrush) control.backBrush.reset(CreateSolidBrush(colourRef(c)));
    return control.backBrush.get();
  }
  switch (c.system) {
    case SystemColour::buttonFace:
      // System colour brushes belong to the system and are not stored.
      return GetSysColorBrush(COLOR_BTNFACE);
    case SystemColour::windowText:
      return GetSysColorBrush(COLOR_WINDOWTEXT);
    case SystemColour::none:
      break;
  }
  // controlColour calls this only when the back colour is not default.
  return nullptr;
}

}  // namespace win32
