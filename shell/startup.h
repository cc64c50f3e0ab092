#pragma once
// rg_startup_class: the program. Sets the platform up, holds the main window,
// creates its native window and runs the message loop.
#include <cstdint>

#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/settings/settings.h"

class rg_startup_class final : public ClassIdentity<rg_startup_class, Application> {
 public:
  static const ClassInfo kClassInfo;

  explicit rg_startup_class(const Settings& settings) : mainWindow_(settings) {}

  // Creates the main window and runs until it is closed. Answers the exit
  // code: 0, or -1 when the native window can't be created.
  int32_t run();

 private:
  rg_my_main_window mainWindow_;
};

// The whole program: settings, startup object, message loop. A start that
// raises an error, or whose settings stop it (loadSettings, settings.h), shows
// "运行时异常" and answers -1.
int runProgram();
