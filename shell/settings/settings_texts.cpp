/*
 * Fills each "{}" of an operator text with the next value, left to right.
 */
#include "shell/settings/settings_texts.h"

namespace settings_texts {

Text fill(TextView format, std::initializer_list<TextView> values) {
  constexpr TextView kPlaceholder = u"{}";
  Text out;
  const auto* value = values.begin();
  std::size_t at = 0;
  // Values can run out first: "a{}b{}" with "x" gives "axb{}", the tail copied unchanged.
  for (std::size_t found = format.find(kPlaceholder);
       found != TextView::npos && value != values.end(); found = format.find(kPlaceholder, at)) {
    out += format.substr(at, found - at);
    out += *value++;
    at = found + kPlaceholder.size();
  }
  out += format.substr(at);
  return out;
}

}  // namespace settings_texts
