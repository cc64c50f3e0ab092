#pragma once
// The window's list as a WindowOperations that only measures: the tests cut
// an expected reason as the list shows it (workflow/line_fit.h) with it, and
// nothing of the window changes.
#include <cstdint>

#include "shell/controls.h"
#include "workflow/window_operations.h"

namespace testsupport {

class ListMeasure final : public WindowOperations {
 public:
  explicit ListMeasure(const ListBox& list) : list_(list) {}
  int32_t appendLine(const Text&) override { return -1; }
  void clearList() override {}
  void hideInitButton() override {}
  void showCleanButton() override {}
  bool plainProjectChecked() override { return false; }
  bool fitsOneLine(const Text& line) override { return list_.fitsOneLine(line); }
  void showLine(int32_t) override {}

 private:
  const ListBox& list_;
};

}  // namespace testsupport
