#pragma once
// The user-interface platform's program: set up for windows on construction
// (Qt: the QApplication; Windows: common controls and apartment-threaded COM),
// message loop, and the message box of a failed start.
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
  // A message box with the error icon; falls back to stderr without a display.
  static void showError(const Text& caption, const Text& message);

  // The program is not copied: create, clone, assignFrom and reset stay the
  // object base's.
  bool equals(const ObjectBase& other) const override { return this == &other; }

  struct Native;

 private:
  std::unique_ptr<Native> native_;
};
