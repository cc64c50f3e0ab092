/*
 * Converts text between UTF-8 and UTF-16, reads UTF-16LE from raw bytes, and compares or
 * upper-cases names with ASCII-only case folding. Decoding UTF-8 replaces each bad byte with
 * U+FFFD and goes on at the next byte; encoding joins surrogate pairs and replaces lone
 * surrogates. Only a to z are folded, so other bytes must match exactly.
 */
#include "text.h"

#include <algorithm>

namespace standin {
namespace {

// Bytes of 0x80 and above pass unchanged, so multibyte UTF-8 compares byte for byte.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// U+00E9 gives 0xC0|(0xE9>>6) = C3, then 0x80|(0xE9&0x3F) = A9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes the lead byte announces; -1 for a stray continuation byte
    // or a byte of 0xF8 or more.
    int extra = b < 0x80           ? 0
                : (b >> 5) == 0x6  ? 1
                : (b >> 4) == 0xE  ? 2
                : (b >> 3) == 0x1E ? 3
                                   : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The whole sequence must fit before the end of the input; a truncated tail becomes U+FFFD.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms are rejected too, so every code point has one spelling.
    static constexpr char32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, which is below 0x80 for a two-byte form, and is rejected.
    if (ok && cp < kMinForLength[extra]) ok = false;
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += u'\uFFFD';
      // Only the lead byte is skipped, so valid characters after a bad byte still decode.
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    // U+1F600: 0xF600 after the subtraction, giving high unit 0xD800+0x3D = D83D and low unit
    // 0xDC00+0x200 = DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A pair is joined only when a high surrogate is directly followed by a low one.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u16string utf16leToString(const std::uint8_t* p, std::size_t units) {
  std::u16string out(units, u'\0');
  for (std::size_t i = 0; i < units; ++i) {
    // Low byte first; p must hold 2*units bytes.
    out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  }
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiUpper(x) == asciiUpper(y);
         });
}

bool containsNoCase(std::string_view haystack, std::string_view needle) {
  const std::string_view::const_iterator it =
      std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                  [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
  // An empty needle counts as found even in an empty haystack.
  return it != haystack.end() || needle.empty();
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

}  // namespace standin
