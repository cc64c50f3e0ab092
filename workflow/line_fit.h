#pragma once
// Cutting a text into lines of the list: each fits the list's width in the
// list's font (WindowOperations::fitsOneLine).
#include <cstddef>
#include <vector>

#include "platform/text.h"
#include "workflow/window_operations.h"

// `line` as it stands when it fits; else its longest beginning that fits
// followed by "…" (at least one character).
Text cutToFit(WindowOperations& window, TextView line);

// At most `maxLines` lines. Control characters become blanks and blanks at
// both ends go. A line breaks between two words rather than inside one when
// the word is not longer than half a line; the lines after the first start
// with two blanks; the last is cut as cutToFit cuts. An empty text gives no
// line.
std::vector<Text> fitToList(WindowOperations& window, TextView text, std::size_t maxLines);
