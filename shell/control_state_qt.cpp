// The controls' enabled state, focus and the label's text, on Qt widgets.
#include <QLabel>

#include "shell/native_qt.h"

using namespace qt_native;

void Control::setEnabled(bool enabled) {
  if (hasWindow()) native()->widget->setEnabled(enabled);
}

// hasWindow comes first because the widget pointer is null before create and after the widget is
// destroyed.
bool Control::isEnabled() const { return hasWindow() && native()->widget->isEnabled(); }

bool Control::hasFocus() const { return hasWindow() && native()->widget->hasFocus(); }

void Control::setFocus() {
  // OtherFocusReason tells Qt that the focus came from code, not from a key or a click.
  if (hasWindow()) native()->widget->setFocus(Qt::OtherFocusReason);
}

void Label::setText(const Text& text) {
  // Without a native widget the pointer is null, the cast yields null and the text is not set.
  if (auto* label = qobject_cast<QLabel*>(native()->widget.data())) label->setText(toQString(text));
}

Text Label::text() const {
  auto* label = qobject_cast<QLabel*>(native()->widget.data());
  return label != nullptr ? fromQString(label->text()) : Text();
}
