#pragma once
// The user-interface platform's program: set up for windows on construction
// (Qt: the QApplication; Windows: common controls and apartment-threaded COM),
// message loop, and the message boxes of the start.
// Native part per platform: application_qt.cpp, application_win32.cpp.
#include <cstdint>
#include <memory>

#include "core/object.h"
#include "platform/text.h"

class Application : public ClassIdentity<Application> {
 public:
  static const ClassInfo kClassInfo;

  Application();
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs until the application's main window is closed; answers the exit code.
  int32_t runMessageLoop();
  enum class MessageIcon { error, warning, information };
  // A modal message box with one OK button; the text is shown as it is, line
  // breaks included. Falls back to stderr without a display.
  static void showMessage(MessageIcon icon, const Text& caption, const Text& message);

  // The program is not copied: create, clone, assignFrom and reset stay the
  // object base's.
  bool equals(const ObjectBase& other) const override { return this == &other; }

  struct Native;

 private:
  std::unique_ptr<Native> native_;
};
