#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "db_check/interrupt.h"

namespace dbcheck {
namespace {

InterruptHandler handler = nullptr;
void* handlerContext = nullptr;

BOOL WINAPI onConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      handler(handlerContext);  // ends the process
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool watchInterrupts(InterruptHandler h, void* context) {
  handler = h;
  handlerContext = context;
  return SetConsoleCtrlHandler(&onConsoleControl, TRUE) != 0;
}

void exitNow(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Not ExitProcess: the checks' thread may be inside the database driver.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  std::_Exit(code);
}

}  // namespace dbcheck
