#pragma once
// The expected lines (tests/support/expected_lines.h) as the Win32 list box
// answers them: UTF-16 in wchar_t.
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/expected_lines.h"

inline std::wstring wide(std::u16string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::wstring> wide(const expected::Lines& lines) {
  std::vector<std::wstring> out;
  out.reserve(lines.size());
  for (const std::u16string& line : lines) out.push_back(wide(line));
  return out;
}
