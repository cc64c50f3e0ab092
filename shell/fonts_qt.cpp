// Fonts and colours of the Qt window.
#include <QApplication>
#include <QPalette>
#include <QStringList>

#include "shell/native_qt.h"
#include "shell/window_texts.h"

namespace qt_native {

void installFontSubstitutions() {
  const QString song = toQString(window_texts::kListFontFace);
  // Substitutions already present are kept, so the repeated calls from font() install them only
  // once.
  if (!QFont::substitutes(song).isEmpty()) return;
  QStringList faces;
  for (const char* face : kSongSubstitutes) faces << QString::fromLatin1(face);
  // Qt takes the first of them that is installed.
  QFont::insertSubstitutions(song, faces);
}

QFont font(const FontSpec& wanted) {
  installFontSubstitutions();
  if (wanted.isDefault()) {
    QFont f = QApplication::font();
    // A default spec gives the application font at 9 points, the same size the Win32 default uses.
    f.setPointSize(9);
    return f;
  }
  QFont f(toQString(wanted.face));
  f.setPointSize(wanted.points);
  f.setWeight(wanted.bold ? QFont::Bold : QFont::Normal);
  // Only face, points and bold come from the spec; italic, underline and strike-out are always
  // cleared.
  f.setItalic(false);
  f.setUnderline(false);
  f.setStrikeOut(false);
  return f;
}

QColor colour(const Colour& c) {
  if (c.isRgb) return QColor(c.red, c.green, c.blue);
  switch (c.system) {
    case SystemColour::buttonFace:
      return QApplication::palette().color(QPalette::Button);
    case SystemColour::windowText:
      return QApplication::palette().color(QPalette::WindowText);
    case SystemColour::none:
      break;
  }
  // SystemColour::none gives an invalid QColor.
  return {};
}

}  // namespace qt_native
