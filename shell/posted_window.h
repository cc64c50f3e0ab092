#pragma once
// The WindowOperations a step uses on the database thread: every call is
// carried out by the window's own operations on the user-interface thread,
// through the window's queue of closures, so the list and the buttons are
// touched only there. Calls without an answer are posted in order and return
// at once; calls with one wait for it (a closed window's answer, -1 or
// true, when the queue drops the call). "普通项目" is the state read on the
// user-interface thread at the click.
#include "shell/closure_queue.h"
#include "workflow/window_operations.h"

class PostedWindow final : public WindowOperations {
 public:
  PostedWindow(WindowOperations& window, ClosureQueue& uiThread, bool plainProjectChecked)
      : window_(window), uiThread_(uiThread), plainProjectChecked_(plainProjectChecked) {}

  int32_t appendLine(const Text& line) override;
  void clearList() override;
  bool fitsOneLine(const Text& line) override;
  void showLine(int32_t index) override;
  void hideInitButton() override;
  void showCleanButton() override;
  bool plainProjectChecked() override { return plainProjectChecked_; }

 private:
  // Runs `call` on the user-interface thread and waits until it has run or
  // has been dropped.
  void callAndWait(ClosureQueue::Closure call);

  WindowOperations& window_;
  ClosureQueue& uiThread_;
  const bool plainProjectChecked_;
};
