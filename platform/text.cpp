#include "platform/text.h"

namespace text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

void appendUtf16(Text& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(char16_t(c));
  } else {
    c -= 0x10000;
    out.push_back(char16_t(0xD800 + (c >> 10)));
    out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
  }
}

// The well-formed UTF-8 byte sequences (Unicode, table 3-7): a lead byte
// decides the length and the range of the second byte; later bytes are plain
// continuation bytes.
struct Lead {
  int length;  // 0: not a lead byte
  unsigned char secondLow, secondHigh;
};

Lead leadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

}  // namespace

std::string toUtf8(TextView t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    char32_t c = t[i];
    if (isHighSurrogate(c) && i + 1 < t.size() && isLowSurrogate(t[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(t[i + 1]) - 0xDC00);
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      c = kReplacement;
    }
    appendUtf8(out, c);
  }
  return out;
}

// Each maximal subpart of an ill-formed sequence (the longest prefix of a
// well-formed sequence, or else one byte) becomes one U+FFFD, as
// MultiByteToWideChar(CP_UTF8, 0) does. A byte order mark is kept (U+FEFF).
Text fromUtf8(std::string_view s) {
  Text out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(char16_t(b));
      ++i;
      continue;
    }
    const Lead lead = leadOf(b);
    if (lead.length == 0) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t c = b & (0xFF >> (lead.length + 1));
    size_t k = 1;
    for (; k < size_t(lead.length) && i + k < s.size(); ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      const unsigned char low = k == 1 ? lead.secondLow : 0x80;
      const unsigned char high = k == 1 ? lead.secondHigh : 0xBF;
      if (next < low || next > high) break;
      c = (c << 6) | (next & 0x3F);
    }
    if (k == size_t(lead.length)) {
      appendUtf16(out, c);
    } else {
      out.push_back(kReplacement);  // the byte that broke the sequence starts afresh
    }
    i += k;
  }
  return out;
}

Text decimal(int64_t value) {
  char16_t buf[20];
  size_t n = 0;
  // Work on the magnitude as unsigned, so that INT64_MIN has one too.
  uint64_t m = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  do {
    buf[n++] = char16_t(u'0' + m % 10);
    m /= 10;
  } while (m != 0);
  Text out;
  out.reserve(n + 1);
  if (value < 0) out.push_back(u'-');
  while (n > 0) out.push_back(buf[--n]);
  return out;
}

}  // namespace text
