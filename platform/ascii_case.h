#pragma once
// ASCII case folding, the one rule for every name matched without regard to
// case (COM member names and ProgIDs, ADO field names, connection-string keys,
// drive letters, the head of a statement): A-Z and a-z fold into each other,
// every other unit must be equal.
#include <algorithm>

#include "platform/text.h"

namespace text {

constexpr char16_t lowerAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

constexpr char16_t upperAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

inline bool equalsIgnoringAsciiCase(TextView a, TextView b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return lowerAscii(x) == lowerAscii(y); });
}

inline bool startsWithIgnoringAsciiCase(TextView t, TextView head) {
  return t.size() >= head.size() && equalsIgnoringAsciiCase(t.substr(0, head.size()), head);
}

}  // namespace text
