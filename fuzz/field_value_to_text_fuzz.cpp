// Value to text and to integer: toText and toInteger of field values of every
// kind a data source hands out, built from the input. Byte 0 picks the kind,
// byte 1 how it is held (bit 0: by reference, bit 1: through a referenced
// VARIANT, bit 2: as an array of such values); the rest are the value's bytes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "odbc_db/automation/field_value.h"
#include "platform/text.h"

namespace {

constexpr VARTYPE kKinds[] = {VT_EMPTY, VT_NULL,    VT_I2,      VT_I4,    VT_R4,   VT_R8,
                              VT_CY,    VT_DATE,    VT_BSTR,    VT_ERROR, VT_BOOL, VT_I1,
                              VT_UI1,   VT_UI2,     VT_UI4,     VT_I8,    VT_UI8,  VT_INT,
                              VT_UINT,  VT_DECIMAL, VT_DISPATCH};

// The storage size of one value of each kind, as OLE Automation defines it,
// written out here rather than taken from the code under test: the bytes a
// SAFEARRAY element takes, and for the kinds held by value in a VARIANT the
// bytes this target reads from the input. 0: no array of that kind exists.
struct KnownSize {
  VARTYPE vt;
  size_t bytes;
};
constexpr KnownSize kKnownSizes[] = {
    {VT_EMPTY, 0},
    {VT_NULL, 0},
    {VT_I1, 1},
    {VT_UI1, 1},
    {VT_I2, 2},
    {VT_UI2, 2},
    {VT_BOOL, 2},
    {VT_I4, 4},
    {VT_UI4, 4},
    {VT_INT, 4},
    {VT_UINT, 4},
    {VT_R4, 4},
    {VT_ERROR, 4},
    {VT_I8, 8},
    {VT_UI8, 8},
    {VT_R8, 8},
    {VT_CY, 8},
    {VT_DATE, 8},
    {VT_DECIMAL, 16},
    {VT_BSTR, sizeof(void*)},
    {VT_DISPATCH, sizeof(void*)},
};

size_t knownSize(VARTYPE vt) {
  for (const KnownSize& k : kKnownSizes) {
    if (k.vt == vt) return k.bytes;
  }
  std::abort();  // every kind this target builds is in the table
}

// Bytes of a value held in the VARIANT itself; strings, decimals and objects
// are built their own way.
size_t scalarSize(VARTYPE vt) {
  return vt == VT_BSTR || vt == VT_DECIMAL || vt == VT_DISPATCH ? 0 : knownSize(vt);
}

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Copies n bytes, zeros once the input runs out.
  void take(void* out, size_t n) {
    auto* o = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) o[i] = pos_ < size_ ? data_[pos_++] : 0;
  }
  Text rest() {
    Text t;
    for (; pos_ + 1 < size_; pos_ += 2) {
      t.push_back(static_cast<char16_t>(data_[pos_] | (data_[pos_ + 1] << 8)));
    }
    return t;
  }
  size_t left() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// One value's storage, which by-reference values point into.
struct Storage {
  VARTYPE vt = VT_EMPTY;
  alignas(8) uint8_t scalar[8] = {};
  DECIMAL decimal{};
  std::optional<ole::Bstr> text;
  BSTR textChars = nullptr;
};

void fill(Storage& s, Bytes& in) {
  if (s.vt == VT_DECIMAL) {
    in.take(&s.decimal.scale, 1);
    in.take(&s.decimal.sign, 1);
    in.take(&s.decimal.Hi32, 4);
    in.take(&s.decimal.Lo64, 8);
  } else if (s.vt == VT_BSTR) {
    s.textChars = s.text.emplace(in.rest()).get();
  } else {
    in.take(s.scalar, scalarSize(s.vt));
  }
}

// The value held directly; strings are copied, so it owns what it holds.
FieldValue direct(const Storage& s) {
  FieldValue f;
  VARIANT* v = f.put();
  if (s.vt == VT_DECIMAL) {
    v->decVal = s.decimal;
  } else if (s.vt == VT_BSTR) {
    v->bstrVal = SysAllocStringLen(s.textChars, SysStringLen(s.textChars));
  } else if (s.vt != VT_DISPATCH) {
    std::memcpy(&v->llVal, s.scalar, scalarSize(s.vt));
  }
  v->vt = s.vt;
  return f;
}

FieldValue reference(VARTYPE vt, void* target) {
  FieldValue f;
  VARIANT* v = f.put();
  v->vt = static_cast<VARTYPE>(VT_BYREF | vt);
  v->byref = target;
  return f;
}

FieldValue arrayOf(VARTYPE vt, Bytes& in) {
  FieldValue f;
  const size_t each = vt == VT_BSTR ? 2 : vt == VT_DECIMAL ? 14 : scalarSize(vt);
  const auto count = static_cast<ULONG>(each == 0 ? 0 : std::min<size_t>(in.left() / each, 8));
  SAFEARRAY* array = SafeArrayCreateVector(vt, 0, count);
  // Arrays exist for the kinds with an element size, and take that size.
  FUZZ_CHECK((array != nullptr) == (knownSize(vt) != 0));
  if (array == nullptr) return f;
  FUZZ_CHECK(array->cbElements == knownSize(vt));
  for (ULONG i = 0; i < count; ++i) {
    Storage s;
    s.vt = vt;
    if (vt == VT_BSTR) {
      char16_t c = 0;
      in.take(&c, 2);
      static_cast<BSTR*>(array->pvData)[i] = SysAllocStringLen(&c, 1);
    } else if (vt == VT_DECIMAL) {
      fill(s, in);
      static_cast<DECIMAL*>(array->pvData)[i] = s.decimal;
    } else {
      in.take(static_cast<uint8_t*>(array->pvData) + i * each, each);
    }
  }
  VARIANT* v = f.put();
  v->parray = array;
  v->vt = static_cast<VARTYPE>(VT_ARRAY | vt);
  return f;
}

template <typename T>
T scalarAs(const Storage& s) {
  T v;
  std::memcpy(&v, s.scalar, sizeof v);
  return v;
}

bool isDigits(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// A number's exact text: an optional minus, digits, and a fraction that does
// not end in 0.
struct ExactNumber {
  bool negative = false;
  unsigned __int128 digits = 0;  // the number without its point
  int fractionDigits = 0;
};

std::optional<ExactNumber> exactNumber(const std::string& t) {
  ExactNumber out;
  size_t i = 0;
  if (i < t.size() && t[i] == '-') {
    out.negative = true;
    ++i;
  }
  const size_t point = t.find('.', i);
  const size_t wholeEnd = point == std::string::npos ? t.size() : point;
  if (!isDigits(t, i, wholeEnd) || (wholeEnd - i > 1 && t[i] == '0')) return std::nullopt;
  if (point != std::string::npos) {
    if (!isDigits(t, point + 1, t.size()) || t.back() == '0') return std::nullopt;
    out.fractionDigits = static_cast<int>(t.size() - point - 1);
  }
  if (wholeEnd - i + static_cast<size_t>(out.fractionDigits) > 38) return std::nullopt;
  for (; i < t.size(); ++i) {
    if (t[i] != '.') out.digits = out.digits * 10 + static_cast<unsigned>(t[i] - '0');
  }
  return out;
}

// Day 0 of an OLE date, and the first and last day that has a text: the
// years 100 to 9999.
constexpr std::chrono::sys_days kOleDayZero{std::chrono::year{1899} / std::chrono::December / 30};
constexpr double kFirstDay =
    (std::chrono::sys_days{std::chrono::year{100} / std::chrono::January / 1} - kOleDayZero)
        .count();
constexpr double kLastDay =
    (std::chrono::sys_days{std::chrono::year{9999} / std::chrono::December / 31} - kOleDayZero)
        .count();
static_assert(kFirstDay == -657434 && kLastDay == 2958465, "OLE's documented date range");

// "YYYY-MM-DD", "hh:mm:ss" or both with one blank between: the date's day
// number and the time's seconds must be those of `d`.
void checkDateText(double d, const std::string& t) {
  int64_t days = static_cast<int64_t>(std::trunc(d));
  int64_t seconds = std::llround(std::fabs(d - std::trunc(d)) * 86400.0);
  if (seconds >= 86400) {
    seconds = 0;
    ++days;
  }
  size_t pos = 0;
  int64_t shownDays = 0;
  if (t.size() >= 10 && t[4] == '-') {
    FUZZ_CHECK(isDigits(t, 0, 4) && t[7] == '-' && isDigits(t, 5, 7) && isDigits(t, 8, 10));
    const std::chrono::year_month_day shown{
        std::chrono::year{std::atoi(t.substr(0, 4).c_str())},
        std::chrono::month{static_cast<unsigned>(std::atoi(t.substr(5, 2).c_str()))},
        std::chrono::day{static_cast<unsigned>(std::atoi(t.substr(8, 2).c_str()))}};
    FUZZ_CHECK(shown.ok() && shown.year() >= std::chrono::year{100});
    shownDays = (std::chrono::sys_days{shown} - kOleDayZero).count();
    pos = 10;
    if (pos < t.size()) FUZZ_CHECK(t[pos++] == ' ');
  }
  int64_t shownSeconds = 0;
  if (pos < t.size()) {
    FUZZ_CHECK(t.size() - pos == 8 && t[pos + 2] == ':' && t[pos + 5] == ':');
    FUZZ_CHECK(isDigits(t, pos, pos + 2) && isDigits(t, pos + 3, pos + 5) &&
               isDigits(t, pos + 6, pos + 8));
    const int64_t h = std::atoi(t.substr(pos, 2).c_str());
    const int64_t m = std::atoi(t.substr(pos + 3, 2).c_str());
    const int64_t s = std::atoi(t.substr(pos + 6, 2).c_str());
    FUZZ_CHECK(h < 24 && m < 60 && s < 60);
    shownSeconds = h * 3600 + m * 60 + s;
  } else {
    FUZZ_CHECK(pos > 0);  // neither a date nor a time
  }
  FUZZ_CHECK(shownDays == days && shownSeconds == seconds);
}

// A double rounded half to even, as toInteger must give it; 0 when it does
// not fit 64 bits.
int64_t roundedOrZero(double d) {
  if (!std::isfinite(d)) return 0;
  const double r = std::nearbyint(d);  // the default mode rounds half to even
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return 0;
  return static_cast<int64_t>(r);
}

void checkKind(const Storage& s, const FieldValue& value) {
  const Text t = value.toText();
  const int64_t n = value.toInteger();
  const std::string ascii = text::toUtf8(t);
  switch (s.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR:
    case VT_DISPATCH:  // no object behind it
      FUZZ_CHECK(t.empty() && n == 0);
      return;
    case VT_BSTR: {
      const Text held(ole::units(s.textChars), SysStringLen(s.textChars));
      FUZZ_CHECK(t == held.substr(0, held.find(u'\0')));
      FUZZ_CHECK(n == FieldValue::text(t).toInteger());
      return;
    }
    case VT_BOOL: {
      const bool on = scalarAs<VARIANT_BOOL>(s) != 0;
      FUZZ_CHECK(t == (on ? u"-1" : u"0") && n == (on ? -1 : 0));
      return;
    }
    case VT_I1:
      FUZZ_CHECK(ascii == std::to_string(scalarAs<int8_t>(s)) && n == scalarAs<int8_t>(s));
      return;
    case VT_UI1:
      FUZZ_CHECK(ascii == std::to_string(scalarAs<uint8_t>(s)) && n == scalarAs<uint8_t>(s));
      return;
    case VT_I2:
      FUZZ_CHECK(ascii == std::to_string(scalarAs<int16_t>(s)) && n == scalarAs<int16_t>(s));
      return;
    case VT_UI2:
      FUZZ_CHECK(ascii == std::to_string(scalarAs<uint16_t>(s)) && n == scalarAs<uint16_t>(s));
      return;
    case VT_I4:
    case VT_INT:
      FUZZ_CHECK(ascii == std::to_string(scalarAs<int32_t>(s)) && n == scalarAs<int32_t>(s));
      return;
    case VT_UI4:
    case VT_UINT:
      FUZZ_CHECK(ascii == std::to_string(scalarAs<uint32_t>(s)) && n == scalarAs<uint32_t>(s));
      return;
    case VT_I8:
      FUZZ_CHECK(ascii == std::to_string(scalarAs<int64_t>(s)) && n == scalarAs<int64_t>(s));
      return;
    case VT_UI8: {
      const auto u = scalarAs<uint64_t>(s);
      FUZZ_CHECK(ascii == std::to_string(u));
      FUZZ_CHECK(n == (u > INT64_MAX ? 0 : static_cast<int64_t>(u)));
      return;
    }
    case VT_R4:
    case VT_R8: {
      const double d = s.vt == VT_R4 ? scalarAs<float>(s) : scalarAs<double>(s);
      FUZZ_CHECK(n == roundedOrZero(d));
      if (std::isfinite(d)) {
        // 7 or 15 significant digits: the text reads back as the value.
        const double back = std::strtod(ascii.c_str(), nullptr);
        const double tolerance = s.vt == VT_R4 ? 1e-6 : 1e-14;
        FUZZ_CHECK(std::fabs(back - d) <= std::fabs(d) * tolerance);
      }
      return;
    }
    case VT_DATE: {
      const double d = scalarAs<double>(s);
      FUZZ_CHECK(n == roundedOrZero(d));
      // The last half second of 9999-12-31 rounds into the year 10000.
      const bool roundsPast9999 = d >= kLastDay && std::llround((d - kLastDay) * 86400.0) >= 86400;
      if (d >= kFirstDay && d < kLastDay + 1 && !roundsPast9999) {
        checkDateText(d, ascii);
      } else {
        FUZZ_CHECK(t.empty());  // outside the years 100 to 9999
      }
      return;
    }
    case VT_CY: {
      // The text is exact, and it rounds to the same whole number as the value.
      const auto shown = exactNumber(ascii);
      FUZZ_CHECK(shown && shown->fractionDigits <= 4);
      const __int128 cy = scalarAs<int64_t>(s);
      auto tenThousandths = static_cast<__int128>(shown->digits);
      for (int i = shown->fractionDigits; i < 4; ++i) tenThousandths *= 10;
      FUZZ_CHECK((shown->negative ? -tenThousandths : tenThousandths) == cy);
      FUZZ_CHECK(FieldValue::text(t).toInteger() == n);
      return;
    }
    case VT_DECIMAL: {
      if (s.decimal.scale > 28) {
        FUZZ_CHECK(t.empty() && n == 0);
        return;
      }
      // mantissa / 10^scale with the fraction's trailing zeros dropped.
      unsigned __int128 mantissa =
          (static_cast<unsigned __int128>(s.decimal.Hi32) << 64) | s.decimal.Lo64;
      int scale = s.decimal.scale;
      while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
      }
      const auto shown = exactNumber(ascii);
      FUZZ_CHECK(shown && shown->digits == mantissa && shown->fractionDigits == scale);
      FUZZ_CHECK(shown->negative == (mantissa != 0 && (s.decimal.sign & 0x80) != 0));
      FUZZ_CHECK(FieldValue::text(t).toInteger() == n);
      return;
    }
    default:
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Bytes in(data + 2, size - 2);
  Storage s;
  s.vt = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  const uint8_t holding = data[1];

  if ((holding & 4) != 0) {
    const FieldValue array = arrayOf(s.vt, in);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is checked
    const FieldValue copy = array;
    FUZZ_CHECK(array.toText().empty() && array.toInteger() == 0);
    FUZZ_CHECK(copy.toText().empty() && copy.toInteger() == 0);
    if (array.type() & VT_ARRAY) {
      SAFEARRAY* held = array.get().parray;
      const FieldValue ref = reference(array.type(), &held);
      FUZZ_CHECK(ref.toText().empty() && ref.toInteger() == 0);
    }
    return 0;
  }

  fill(s, in);
  const FieldValue value = direct(s);
  checkKind(s, value);
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is checked
  const FieldValue copy = value;
  FUZZ_CHECK(copy.toText() == value.toText() && copy.toInteger() == value.toInteger());

  // Held by reference, a value converts as it does when held directly.
  FieldValue ref;
  VARIANT inner = value.get();  // a view: `value` keeps owning what it holds
  if ((holding & 2) != 0) {
    ref = reference(VT_VARIANT, &inner);
  } else if ((holding & 1) != 0 && s.vt != VT_EMPTY && s.vt != VT_NULL) {
    void* target = s.vt == VT_DECIMAL ? static_cast<void*>(&s.decimal)
                   : s.vt == VT_BSTR  ? static_cast<void*>(&s.textChars)
                                      : static_cast<void*>(s.scalar);
    ref = reference(s.vt, target);
  }
  if (!ref.isEmpty()) {
    FUZZ_CHECK(ref.toText() == value.toText() && ref.toInteger() == value.toInteger());
  }
  return 0;
}
