#include "workflow/line_fit.h"

#include "workflow/reason_texts.h"

namespace {

constexpr TextView kIndent = u"  ";

bool isBlank(char16_t c) { return c <= 32; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
// Letters, digits and signs of Latin text: a break between two of them would
// split a word or a number.
bool isWordPart(char16_t c) { return c > 32 && c < 127; }

TextView trimmed(TextView t) {
  while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
  return t;
}

Text blanksForControls(TextView text) {
  Text out(text);
  for (char16_t& c : out) {
    if (c < 32 || c == 127) c = u' ';
  }
  return out;
}

Text joined(TextView lead, TextView body, TextView tail) {
  Text line(lead);
  line += body;
  line += tail;
  return line;
}

// The most units of `rest` that fit after `lead` and before `tail`, never half
// a character: widths grow with the text, so a binary search needs a handful
// of measurements.
std::size_t longestFit(WindowOperations& window, TextView lead, TextView rest, TextView tail) {
  std::size_t fits = 0;
  std::size_t tooLong = rest.size() + 1;
  while (tooLong - fits > 1) {
    const std::size_t mid = fits + (tooLong - fits) / 2;
    if (window.fitsOneLine(joined(lead, rest.substr(0, mid), tail))) {
      fits = mid;
    } else {
      tooLong = mid;
    }
  }
  if (fits > 0 && fits < rest.size() && isHighSurrogate(rest[fits - 1])) --fits;
  return fits;
}

// A list too narrow for one character still gets one.
std::size_t atLeastOneCharacter(TextView rest, std::size_t n) {
  if (n > 0 || rest.empty()) return n;
  return rest.size() > 1 && isHighSurrogate(rest[0]) ? 2 : 1;
}

// Chinese punctuation that opens or closes: an opening one goes to the next
// line with what it opens, a closing one never starts a line.
bool isOpening(char16_t c) { return TextView(u"（“‘「《【").find(c) != TextView::npos; }
bool isClosing(char16_t c) {
  return TextView(u"，。、；：！？）”’」》】…").find(c) != TextView::npos;
}

// Moves a cut at `n` back so that it splits no Latin word or number, parts
// no opening bracket from what follows it and starts no line with closing
// punctuation; unless that would leave less than half a line.
std::size_t cutBetweenWords(TextView rest, std::size_t n) {
  if (n == 0 || n >= rest.size()) return n;
  std::size_t p = n;
  if (isWordPart(rest[p - 1]) && isWordPart(rest[p])) {
    while (p > 0 && isWordPart(rest[p - 1])) --p;
  }
  while (p > 0 && (isOpening(rest[p - 1]) || isClosing(rest[p]))) --p;
  return p > n / 2 ? p : n;
}

}  // namespace

Text cutToFit(WindowOperations& window, TextView line) {
  if (window.fitsOneLine(Text(line))) return Text(line);
  const TextView ellipsis = reason_texts::kEllipsis;
  TextView kept = line.substr(0, atLeastOneCharacter(line, longestFit(window, {}, line, ellipsis)));
  while (kept.size() > 1 && isBlank(kept.back())) kept.remove_suffix(1);
  return joined({}, kept, ellipsis);
}

std::vector<Text> fitToList(WindowOperations& window, TextView text, std::size_t maxLines) {
  const Text clean = blanksForControls(text);
  std::vector<Text> lines;
  TextView rest = trimmed(clean);
  while (!rest.empty() && lines.size() < maxLines) {
    const TextView lead = lines.empty() ? TextView() : kIndent;
    if (lines.size() + 1 == maxLines) {
      lines.push_back(cutToFit(window, joined(lead, rest, {})));
      break;
    }
    if (window.fitsOneLine(joined(lead, rest, {}))) {
      lines.push_back(joined(lead, rest, {}));
      break;
    }
    const std::size_t n =
        atLeastOneCharacter(rest, cutBetweenWords(rest, longestFit(window, lead, rest, {})));
    lines.push_back(joined(lead, trimmed(rest.substr(0, n)), {}));
    rest = trimmed(rest.substr(n));
  }
  return lines;
}
