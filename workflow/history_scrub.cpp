// Passwords out of the history: a driver's message may echo the connection
// string it was given, so every text is cleaned before it is written.
#include <array>

#include "platform/ascii_case.h"
#include "workflow/history.h"

namespace {

constexpr std::array<TextView, 2> kPasswordKeys = {u"password", u"pwd"};
constexpr TextView kHidden = u"***";

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Where the value that starts at `start` ends: after the closing brace of a
// {braced} value ("}}" stands for one brace) or the closing quote of a quoted
// one (a doubled quote stands for one), else at the next ";". A value never
// closed runs to the end: better too much hidden than a password shown.
std::size_t valueEnd(TextView t, std::size_t start) {
  if (start >= t.size()) return start;
  const char16_t open = t[start];
  if (open == u'{' || open == u'"' || open == u'\'') {
    const char16_t close = open == u'{' ? u'}' : open;
    for (std::size_t i = start + 1; i < t.size(); ++i) {
      if (t[i] != close) continue;
      if (i + 1 < t.size() && t[i + 1] == close) {
        ++i;
        continue;
      }
      return i + 1;
    }
    return t.size();
  }
  const std::size_t semicolon = t.find(u';', start);
  return semicolon == TextView::npos ? t.size() : semicolon;
}

// The position just after "key =" when a password key starts at `at`.
std::size_t afterPasswordKey(TextView t, std::size_t at) {
  if (text::lowerAscii(t[at]) != u'p') return 0;  // both keys start with it
  for (const TextView key : kPasswordKeys) {
    if (!text::startsWithIgnoringAsciiCase(t.substr(at), key)) continue;
    std::size_t i = at + key.size();
    while (i < t.size() && isBlank(t[i])) ++i;
    if (i < t.size() && t[i] == u'=') return i + 1;
  }
  return 0;
}

}  // namespace

namespace history {

Text withoutPasswords(TextView t) {
  Text out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    const std::size_t valueStart = afterPasswordKey(t, i);
    if (valueStart == 0) {
      out.push_back(t[i++]);
      continue;
    }
    std::size_t start = valueStart;
    while (start < t.size() && isBlank(t[start])) ++start;
    out.append(t.substr(i, start - i));
    out.append(kHidden);
    i = valueEnd(t, start);
  }
  return out;
}

}  // namespace history
