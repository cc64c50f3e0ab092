// The form as a Qt top-level widget.
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPalette>
#include <QScreen>
#include <QShortcut>

#include "shell/native_qt.h"

using namespace qt_native;

namespace {

// Left and top that centre a window of the given outer size on the primary
// screen, by integer division as the Windows window does.
QPoint centredOnPrimaryScreen(const QSize& outer) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect area = screen->geometry();
  return {area.x() + (area.width() - outer.width()) / 2,
          area.y() + (area.height() - outer.height()) / 2};
}

// Hands the window's close events to closeRequested; a refused one is ignored
// and the window stays.
class CloseFilter final : public QObject {
 public:
  CloseFilter(Form& form, QObject* parent) : QObject(parent), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Close || form_.closeRequested()) {
      return QObject::eventFilter(watched, event);
    }
    event->ignore();
    return true;
  }

 private:
  Form& form_;
};

}  // namespace

Form::Form() : native_(std::make_unique<Native>()) {}

Form::~Form() { showBusyCursor(false); }

void Form::close() {
  if (native_->window) native_->window->close();
}

void Form::showBusyCursor(bool busy) {
  if (busy == native_->busyCursor) return;
  native_->busyCursor = busy;
  if (busy) {
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void Form::setCaption(const Text& caption) {
  caption_ = caption;
  if (native_->window) native_->window->setWindowTitle(toQString(caption_));
}

bool Form::hasWindow() const { return native_->window != nullptr; }

void* Form::nativeHandle() const { return native_->window.get(); }

void Form::setOpacity(int32_t alpha) {
  if (native_->window) native_->window->setWindowOpacity(alpha / 255.0);
}

int32_t Form::createWindow() {
  if (native_->window) return 0;
  auto window = std::make_unique<QWidget>(
      nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
  window->setObjectName(QStringLiteral("mainWindow"));
  window->setWindowTitle(toQString(caption_));
  window->setFixedSize(clientWidth(), clientHeight());
  window->setFont(font(FontSpec{}));
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, colour(Colour::of(SystemColour::buttonFace)));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  // Esc with no modifier closes the window, as the close box does.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window.get());
  QObject::connect(escape, &QShortcut::activated, window.get(), &QWidget::close);
  window->installEventFilter(new CloseFilter(*this, window.get()));

  native_->window = std::move(window);
  if (createControls() != 1) {
    native_->window.reset();
    return 0;
  }
  QWidget* w = native_->window.get();
  w->move(centredOnPrimaryScreen(w->frameGeometry().size()));
  w->show();
  // A window manager adds its frame on showing; centre the outer size again.
  if (w->frameGeometry().size() != w->size()) {
    w->move(centredOnPrimaryScreen(w->frameGeometry().size()));
  }
  return 1;
}
