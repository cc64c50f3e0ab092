#pragma once
// rg_startup_class: the program. Sets the platform up, holds the main window,
// shows what the settings reader has to tell the operator, creates the native
// window and runs the message loop.
#include <cstdint>
#include <utility>

#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/settings/settings.h"

class rg_startup_class final : public ClassIdentity<rg_startup_class, Application> {
 public:
  static const ClassInfo kClassInfo;

  rg_startup_class(const Settings& settings, StartNotice notice)
      : mainWindow_(settings), notice_(std::move(notice)) {}

  // Shows the notice (a modal box, when there is one), then creates the main
  // window and runs until it is closed. Answers the exit code: 0, or -1 when
  // the native window can't be created.
  int32_t run();

 private:
  rg_my_main_window mainWindow_;
  StartNotice notice_;
};

// The whole program: settings, startup object, message loop. A start that
// raises an error, or whose settings stop it (loadSettings, settings.h), shows
// "运行时异常" and answers -1; the problems of the settings are listed from
// the line after "描述为: ", one a line.
int runProgram();
