#pragma once
// The user-interface operations through which the workflow reports to the
// operator. The main window implements them on its controls; each acts at once
// and returns when done. Unit tests use a fake.
#include <cstdint>

#include "platform/text.h"

class WindowOperations {
 public:
  virtual ~WindowOperations() = default;

  // Adds `line` as the new last line of the list; answers its index, or -1
  // when the list has no window or the add failed. The list does not scroll.
  virtual int32_t appendLine(const Text& line) = 0;
  virtual void clearList() = 0;
  // True when `line` shows whole on one line of the list, in the list's font,
  // with room kept for the vertical scroll bar; true when there is no list.
  virtual bool fitsOneLine(const Text& line) = 0;
  // Scrolls the list as little as needed to show line `index` whole; does
  // nothing for an index that names no line.
  virtual void showLine(int32_t index) = 0;
  virtual void hideInitButton() = 0;
  virtual void showCleanButton() = 0;
  // True exactly when "普通项目" is ticked.
  virtual bool plainProjectChecked() = 0;
};
