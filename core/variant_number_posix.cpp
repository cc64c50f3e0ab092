#include "core/variant_number_posix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ole_posix {
namespace {

constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();
// More significant digits than any 64-bit value or double needs; the digits
// dropped beyond them only matter as "something non-zero follows".
constexpr size_t kMaxDigits = 40;
constexpr int64_t kMaxExponent = 100000;

// The blanks that OLE skips around a number (Unicode white space).
bool isBlank(char16_t c) {
  return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A number read from text: value = digits * 10^exponent.
struct Scanned {
  bool negative = false;
  std::string digits;  // significant digits, without leading zeros
  int64_t exponent = 0;
  bool sticky = false;  // non-zero digits were dropped beyond kMaxDigits
};

void addDigit(Scanned& sc, char16_t c, bool afterPoint) {
  const int d = c - u'0';
  if (sc.digits.empty() && d == 0) {
    if (afterPoint) --sc.exponent;
    return;
  }
  if (sc.digits.size() < kMaxDigits) {
    sc.digits.push_back(char('0' + d));
    if (afterPoint) --sc.exponent;
  } else {
    if (!afterPoint) ++sc.exponent;
    sc.sticky = sc.sticky || d != 0;
  }
}

// Like OLE, the text is read up to its first NUL.
HRESULT scan(const OLECHAR* s, UINT length, Scanned& sc) {
  UINT n = 0;
  while (n < length && s[n] != 0) ++n;
  UINT i = 0;
  while (i < n && isBlank(s[i])) ++i;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    sc.negative = s[i] == u'-';
    ++i;
  }
  bool anyDigit = false;
  for (; i < n && isDigit(s[i]); ++i, anyDigit = true) addDigit(sc, s[i], false);
  if (i < n && s[i] == u'.') {
    for (++i; i < n && isDigit(s[i]); ++i, anyDigit = true) addDigit(sc, s[i], true);
  }
  if (!anyDigit) return DISP_E_TYPEMISMATCH;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
      negativeExponent = s[i] == u'-';
      ++i;
    }
    if (i >= n || !isDigit(s[i])) return DISP_E_TYPEMISMATCH;
    int64_t e = 0;
    for (; i < n && isDigit(s[i]); ++i) e = std::min(kMaxExponent, e * 10 + (s[i] - u'0'));
    sc.exponent += negativeExponent ? -e : e;
  }
  while (i < n && isBlank(s[i])) ++i;
  return i == n ? S_OK : DISP_E_TYPEMISMATCH;
}

bool mulAdd(uint64_t& v, unsigned digit) {
  if (v > (kMaxU64 - digit) / 10) return false;
  v = v * 10 + digit;
  return true;
}

// Half to even: up when the dropped part is over one half, or exactly one
// half and the kept value is odd.
bool roundsUp(int firstDropped, bool restNonZero, uint64_t kept) {
  return firstDropped > 5 || (firstDropped == 5 && (restNonZero || (kept & 1) != 0));
}

HRESULT roundUp(uint64_t& v) {
  if (v == kMaxU64) return DISP_E_OVERFLOW;
  ++v;
  return S_OK;
}

// The 96-bit mantissa of a DECIMAL as three 32-bit words, most significant first.
struct Words {
  uint64_t w[3];
};

Words wordsOf(const DECIMAL& d) { return {{d.Hi32, d.Lo64 >> 32, d.Lo64 & 0xFFFFFFFFu}}; }

unsigned divideBy10(Words& x) {
  uint64_t rem = 0;
  for (uint64_t& word : x.w) {
    const uint64_t cur = (rem << 32) | word;
    word = cur / 10;
    rem = cur % 10;
  }
  return unsigned(rem);
}

bool isZero(const Words& x) { return x.w[0] == 0 && x.w[1] == 0 && x.w[2] == 0; }

}  // namespace

HRESULT wholeFromDouble(double d, Whole& out) {
  if (!std::isfinite(d)) return DISP_E_OVERFLOW;
  // Exact in binary floating point, whatever the rounding mode.
  double r = std::floor(d);
  const double fraction = d - r;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  constexpr double kTwoTo64 = 18446744073709551616.0;
  if (r >= kTwoTo64 || r <= -kTwoTo64) return DISP_E_OVERFLOW;
  out.negative = r < 0;
  out.magnitude = uint64_t(std::fabs(r));
  return S_OK;
}

HRESULT wholeFromCurrency(int64_t cy, Whole& out) {
  out.negative = cy < 0;
  const uint64_t m = out.negative ? 0 - uint64_t(cy) : uint64_t(cy);
  out.magnitude = m / 10000;
  const uint64_t rest = m % 10000;
  if (rest > 5000 || (rest == 5000 && (out.magnitude & 1) != 0)) ++out.magnitude;
  return S_OK;
}

HRESULT wholeFromDecimal(const DECIMAL& d, Whole& out) {
  if (d.scale > 28) return E_INVALIDARG;
  Words x = wordsOf(d);
  unsigned dropped = 0;
  bool rest = false;
  for (unsigned i = 0; i < d.scale; ++i) {
    rest = rest || dropped != 0;
    dropped = divideBy10(x);
  }
  if (x.w[0] != 0) return DISP_E_OVERFLOW;
  uint64_t v = (x.w[1] << 32) | x.w[2];
  if (roundsUp(int(dropped), rest, v) && FAILED(roundUp(v))) return DISP_E_OVERFLOW;
  out.negative = (d.sign & 0x80) != 0;
  out.magnitude = v;
  return S_OK;
}

HRESULT wholeFromText(const OLECHAR* s, UINT length, Whole& out) {
  Scanned sc;
  const HRESULT hr = scan(s, length, sc);
  if (FAILED(hr)) return hr;
  out.negative = sc.negative;
  out.magnitude = 0;
  if (sc.digits.empty()) return S_OK;
  const int64_t n = int64_t(sc.digits.size());
  const int64_t whole = n + sc.exponent;  // digits before the point
  if (whole > 20) return DISP_E_OVERFLOW;
  uint64_t v = 0;
  if (sc.exponent >= 0) {
    for (char c : sc.digits) {
      if (!mulAdd(v, unsigned(c - '0'))) return DISP_E_OVERFLOW;
    }
    for (int64_t i = 0; i < sc.exponent; ++i) {
      if (!mulAdd(v, 0)) return DISP_E_OVERFLOW;
    }
  } else {
    for (int64_t i = 0; i < whole; ++i) {
      if (!mulAdd(v, unsigned(sc.digits[size_t(i)] - '0'))) return DISP_E_OVERFLOW;
    }
    // Below 0.1 the first dropped digit is a leading zero.
    const int first = whole >= 0 ? sc.digits[size_t(whole)] - '0' : 0;
    bool rest = sc.sticky;
    for (int64_t i = std::max<int64_t>(whole + 1, 0); i < n && !rest; ++i) {
      rest = sc.digits[size_t(i)] != '0';
    }
    if (roundsUp(first, rest, v) && FAILED(roundUp(v))) return DISP_E_OVERFLOW;
  }
  out.magnitude = v;
  return S_OK;
}

HRESULT doubleFromText(const OLECHAR* s, UINT length, double& out) {
  Scanned sc;
  const HRESULT hr = scan(s, length, sc);
  if (FAILED(hr)) return hr;
  if (sc.digits.empty()) {
    out = sc.negative ? -0.0 : 0.0;
    return S_OK;
  }
  // A trailing 1 stands for the dropped non-zero digits, so that rounding to
  // the nearest double still sees them.
  if (sc.sticky) {
    sc.digits.push_back('1');
    --sc.exponent;
  }
  std::string text = sc.digits + "e" + std::to_string(sc.exponent);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    if (int64_t(sc.digits.size()) + sc.exponent > 0) return DISP_E_OVERFLOW;
    v = 0;  // below the smallest double
  } else if (r.ec != std::errc()) {
    return DISP_E_TYPEMISMATCH;
  }
  out = sc.negative ? -v : v;
  return S_OK;
}

double doubleFromDecimal(const DECIMAL& d) {
  long double v = (static_cast<long double>(d.Hi32) * 18446744073709551616.0L) + d.Lo64;
  for (unsigned i = 0; i < d.scale; ++i) v /= 10;
  return double((d.sign & 0x80) != 0 ? -v : v);
}

HRESULT fitSigned(const Whole& w, int64_t low, int64_t high, int64_t& out) {
  if (!w.negative || w.magnitude == 0) {
    if (w.magnitude > uint64_t(high)) return DISP_E_OVERFLOW;
    out = int64_t(w.magnitude);
    return S_OK;
  }
  const uint64_t lowMagnitude = uint64_t(-(low + 1)) + 1;
  if (w.magnitude > lowMagnitude) return DISP_E_OVERFLOW;
  out = -int64_t(w.magnitude - 1) - 1;
  return S_OK;
}

HRESULT fitUnsigned(const Whole& w, uint64_t high, uint64_t& out) {
  if ((w.negative && w.magnitude != 0) || w.magnitude > high) return DISP_E_OVERFLOW;
  out = w.magnitude;
  return S_OK;
}

std::string textOfSigned(int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string textOfUnsigned(uint64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string textOfDouble(double d, int significantDigits) {
  // std::to_chars is the C "%.*G" without the locale's decimal separator.
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, significantDigits);
  std::string s(buf, r.ptr);
  for (char& c : s) {
    if (c == 'e') c = 'E';
  }
  if (s == "-0") s = "0";
  return s;
}

std::string textOfCurrency(int64_t cy) {
  const bool negative = cy < 0;
  const uint64_t m = negative ? 0 - uint64_t(cy) : uint64_t(cy);
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "lit" + string&&.
  std::string s = negative ? "-" : "";
  s += textOfUnsigned(m / 10000);
  uint64_t fraction = m % 10000;
  if (fraction != 0) {
    std::string f = textOfUnsigned(fraction + 10000).substr(1);  // four digits
    f.erase(f.find_last_not_of('0') + 1);
    s += "." + f;
  }
  return s;
}

HRESULT textOfDecimal(const DECIMAL& d, std::string& out) {
  if (d.scale > 28) return E_INVALIDARG;
  Words x = wordsOf(d);
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + divideBy10(x)));
  } while (!isZero(x));
  if (digits.size() <= d.scale) digits.insert(0, d.scale + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - d.scale);
  std::string fraction = digits.substr(digits.size() - d.scale);
  fraction.erase(fraction.find_last_not_of('0') + 1);
  const bool zero = whole == "0" && fraction.empty();
  out = ((d.sign & 0x80) != 0 && !zero ? "-" : "") + whole;
  if (!fraction.empty()) out += "." + fraction;
  return S_OK;
}

HRESULT textOfDate(DATE d, std::string& out) {
  // 0100-01-01 .. 9999-12-31, as OLE accepts.
  if (!(d >= -657434.0 && d < 2958466.0)) return E_INVALIDARG;
  const double whole = std::trunc(d);
  int64_t days = int64_t(whole);
  // The fraction is the time of day, counted forward also for days before day 0.
  int64_t seconds = std::llround(std::fabs(d - whole) * 86400.0);
  if (seconds >= 86400) {
    seconds = 0;
    ++days;
  }
  // The last second of 9999-12-31 may round into year 10000: out of range too.
  if (days > 2958465) return E_INVALIDARG;
  char buf[32];
  int n = 0;
  if (days != 0) {
    // Civil date from a day count (day 0 is 1899-12-30; 25569 days before 1970-01-01).
    const int64_t z = days - 25569 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", int(year), int(month), int(day));
  }
  if (days == 0 || seconds != 0) {
    n += std::snprintf(buf + n, sizeof buf - size_t(n), "%s%02d:%02d:%02d", n > 0 ? " " : "",
                       int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
  }
  out.assign(buf, size_t(n));
  return S_OK;
}

}  // namespace ole_posix
