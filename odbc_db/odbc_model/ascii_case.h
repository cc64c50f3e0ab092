#pragma once
// Names that COM and ADO match without regard to case (ProgIDs, field names,
// connection-string keys): ASCII letters fold, everything else must be equal.
#include <algorithm>

#include "platform/text.h"

namespace odbcmodel {

inline char16_t lowerAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

inline bool equalsIgnoringAsciiCase(TextView a, TextView b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return lowerAscii(x) == lowerAscii(y); });
}

}  // namespace odbcmodel
