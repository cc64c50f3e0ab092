// Text to number: fieldInteger's conversion of a text field value, and its
// text, for arbitrary text. The first byte picks how the rest becomes text:
// even, as UTF-8 (numbers are easy to reach); odd, as raw UTF-16LE units.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_check.h"
#include "odbc_db/automation/field_value.h"
#include "platform/text.h"

namespace {

Text textOf(const uint8_t* data, size_t size) {
  if ((data[0] & 1) == 0) {
    return text::fromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  Text t;
  for (size_t i = 1; i + 1 < size; i += 2) {
    t.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  return t;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number that plain decimal text stands for: blanks, a sign, digits with
// an optional fraction, blanks; rounded half to even. 0 when it does not fit
// 64 bits. Nothing for any other text.
std::optional<int64_t> plainNumber(const Text& t) {
  size_t i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  unsigned __int128 whole = 0;
  const unsigned __int128 cap = static_cast<unsigned __int128>(1) << 80;
  bool anyDigit = false;
  for (; i < t.size() && isDigit(t[i]); ++i, anyDigit = true) {
    if (whole < cap) whole = whole * 10 + static_cast<unsigned>(t[i] - u'0');
  }
  int firstDropped = 0;  // the fraction's first digit decides, then the rest
  bool restNonZero = false;
  if (i < t.size() && t[i] == u'.') {
    for (size_t k = ++i; i < t.size() && isDigit(t[i]); ++i, anyDigit = true) {
      if (i == k) {
        firstDropped = t[i] - u'0';
      } else if (t[i] != u'0') {
        restNonZero = true;
      }
    }
  }
  while (i < t.size() && t[i] == u' ') ++i;
  if (!anyDigit || i != t.size()) return std::nullopt;
  const bool up = firstDropped > 5 || (firstDropped == 5 && (restNonZero || (whole & 1) != 0));
  if (up) ++whole;
  const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (negative ? 1 : 0);
  if (whole > limit) return 0;
  if (!negative) return static_cast<int64_t>(whole);
  return whole == 0 ? 0 : -static_cast<int64_t>(whole - 1) - 1;
}

int64_t integerOf(const Text& t) { return FieldValue::text(t).toInteger(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Text input = textOf(data, size);
  const FieldValue value = FieldValue::text(input);
  const Text upToNul = input.substr(0, input.find(u'\0'));

  // Text comes back unchanged up to its first NUL, blanks included.
  FUZZ_CHECK(value.toText() == upToNul);

  const int64_t n = value.toInteger();
  FUZZ_CHECK(n == integerOf(upToNul));
  if (const auto expected = plainNumber(upToNul)) FUZZ_CHECK(n == *expected);
  // Whatever the text, the answer's own digits read back as the answer, and
  // blanks around the text change nothing.
  FUZZ_CHECK(integerOf(text::decimal(n)) == n);
  FUZZ_CHECK(integerOf(u" " + upToNul + u"\t") == n);
  // A copy converts as the original does.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is checked
  const FieldValue copy = value;
  FUZZ_CHECK(copy.toInteger() == n);
  return 0;
}
