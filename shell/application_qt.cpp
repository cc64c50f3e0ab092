// The program on Qt: one QApplication for the whole run.
#include <QApplication>
#include <QMessageBox>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "shell/application.h"
#include "shell/native_qt.h"

namespace {

bool haveDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// QApplication keeps references to these for its whole life. The tool takes
// no command-line arguments, so Qt sees only the program name.
int qtArgc = 1;
char qtProgramName[] = "kestrun-log-tool";
char* qtArgv[] = {qtProgramName, nullptr};

// For the start-up benchmark (bench/startup_figures.cpp), with KLT_REPORT_SHOWN=1
// only: after the first expose of a top-level window, whose handling paints it,
// prints the steady clock to stderr and quits. The launcher reads the same
// clock just before it starts the process.
class ShownReporter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* window = qobject_cast<QWindow*>(watched);
    if (!reported_ && event->type() == QEvent::Expose && window != nullptr &&
        window->isTopLevel() && window->isExposed()) {
      reported_ = true;
      QMetaObject::invokeMethod(
          this,
          [] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::fprintf(stderr, "kestrun-log-tool: window shown, steady clock %lld ns\n",
                         static_cast<long long>(
                             std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool reported_ = false;
};
}  // namespace

struct Application::Native {
  std::unique_ptr<QApplication> app;
};

Application::Application() : native_(std::make_unique<Native>()) {
  // Without a display Qt would abort the process; this is a failed start instead.
  if (!haveDisplay()) {
    throw std::runtime_error(
        "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)");
  }
  native_->app = std::make_unique<QApplication>(qtArgc, qtArgv);
  qt_native::installFontSubstitutions();
  if (qEnvironmentVariable("KLT_REPORT_SHOWN") == QLatin1String("1")) {
    native_->app->installEventFilter(new ShownReporter(native_->app.get()));
  }
}

Application::~Application() = default;

int32_t Application::runMessageLoop() { return QApplication::exec(); }

void Application::showMessage(MessageIcon icon, const Text& caption, const Text& message) {
  // The start may have failed before or after the QApplication existed.
  std::unique_ptr<QApplication> temporary;
  if (QApplication::instance() == nullptr) {
    if (!haveDisplay()) {
      std::fprintf(stderr, "%s: %s\n", text::toUtf8(caption).c_str(),
                   text::toUtf8(message).c_str());
      return;
    }
    temporary = std::make_unique<QApplication>(qtArgc, qtArgv);
  }
  const QMessageBox::Icon qtIcon = icon == MessageIcon::error     ? QMessageBox::Critical
                                   : icon == MessageIcon::warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
  QMessageBox box(qtIcon, qt_native::toQString(caption), qt_native::toQString(message),
                  QMessageBox::Ok);
  // A file name or a setting may hold '<': never read as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
