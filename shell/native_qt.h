#pragma once
// Shared by the Qt files of the shell: the native parts of forms and controls
// and the conversions between the shell's descriptions and Qt's.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/text.h"
#include "shell/controls.h"
#include "shell/form.h"

struct Form::Native {
  std::unique_ptr<QWidget> window;
  bool busyCursor = false;  // QApplication's override cursor is set by this form
};

struct Control::Native {
  // The parent deletes its children, so the widget may go first.
  QPointer<QWidget> widget;
};

namespace qt_native {

inline QString toQString(TextView t) {
  return QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size()));
}

inline Text fromQString(const QString& s) {
  return Text(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// The faces that stand for "新宋体" (NSimSun), which Linux lacks, in order of
// preference; both are monospaced CJK faces, so the hyphen lines of the list
// line up. AR PL UMing CN (fonts-arphic-uming) is a Ming face like NSimSun and
// as compact: ten rows fit in the list. Noto Sans Mono CJK SC (fonts-noto-cjk)
// is taller, so only eight fit without scrolling.
inline constexpr const char* kSongSubstitutes[] = {"AR PL UMing CN", "Noto Sans Mono CJK SC"};

// Registers the substitutes of the Windows faces the window asks for. Idempotent.
void installFontSubstitutions();
// The font of a FontSpec: the application's face at 9 points for the default.
QFont font(const FontSpec& wanted);
// The colour of a Colour; invalid for "the default".
QColor colour(const Colour& c);

}  // namespace qt_native
