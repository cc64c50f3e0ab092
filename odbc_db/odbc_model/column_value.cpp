/*
 * Turns the driver's date and time text into an OLE date. parseOleDate walks the text once with a
 * Reader, which takes fixed-width digit groups and single characters off the front and stops at
 * the first mismatch. The date part becomes a day count from 1899-12-30 through daysFromCivil, and
 * the time becomes a fraction of a day through readTime.
 */
#include "odbc_db/odbc_model/column_value.h"

#include <cmath>

namespace odbcmodel {
namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counting each year from March puts the leap day last, so January and February count as part of
  // the previous year.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

class Reader {
 public:
  explicit Reader(std::string_view t) : t_(t) {}
  bool number(size_t digits, int64_t& out) {
    if (t_.size() < digits) return false;
    out = 0;
    for (size_t i = 0; i < digits; ++i) {
      if (t_[i] < '0' || t_[i] > '9') return false;
      out = out * 10 + (t_[i] - '0');
    }
    t_.remove_prefix(digits);
    return true;
  }
  bool take(char c) {
    if (t_.empty() || t_.front() != c) return false;
    t_.remove_prefix(1);
    return true;
  }
  bool peekDigitAt(size_t i) const { return t_.size() > i && t_[i] >= '0' && t_[i] <= '9'; }
  bool at(size_t i, char c) const { return t_.size() > i && t_[i] == c; }
  bool done() const { return t_.empty(); }
  // The digits after a decimal point, as a fraction.
  double fraction() {
    double f = 0, scale = 0.1;
    while (!t_.empty() && t_.front() >= '0' && t_.front() <= '9') {
      f += (t_.front() - '0') * scale;
      scale /= 10;
      t_.remove_prefix(1);
    }
    return f;
  }
  // " +hh:mm" / " -hh:mm" / "+hh:mm": the offset of datetimeoffset.
  bool offset() {
    take(' ');
    if (!take('+') && !take('-')) return false;
    int64_t h = 0, m = 0;
    return number(2, h) && take(':') && number(2, m);
  }

 private:
  std::string_view t_;
};

bool readTime(Reader& r, double& dayFraction) {
  int64_t h = 0, mi = 0, s = 0;
  if (!r.number(2, h) || !r.take(':') || !r.number(2, mi) || !r.take(':') || !r.number(2, s)) {
    return false;
  }
  if (h > 23 || mi > 59 || s > 59) return false;
  double secs = static_cast<double>(h * 3600 + mi * 60 + s);
  if (r.take('.')) secs += r.fraction();
  // Example: 12:30:00.5 is 45000.5 seconds, about 0.52084 of a day.
  dayFraction = secs / 86400.0;
  return true;
}

}  // namespace

bool parseOleDate(std::string_view text, double& out) {
  Reader r(text);
  int64_t days = 0;
  double fraction = 0;
  const bool hasDate = r.at(4, '-');
  if (hasDate) {
    int64_t y = 0, m = 0, d = 0;
    if (!r.number(4, y) || !r.take('-') || !r.number(2, m) || !r.take('-') || !r.number(2, d)) {
      return false;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    // 1899-12-30 lies 25569 days before 1970-01-01, so 1970-01-01 gives 25569 and 1900-01-01 gives
    // 2.
    days = daysFromCivil(y, m, d) - daysFromCivil(1899, 12, 30);
    // The space is taken only when "h:" or "hh:" follows, so a date followed directly by " +hh:mm"
    // leaves the space for offset().
    if (r.at(0, ' ') && r.peekDigitAt(1) && r.at(3, ':')) r.take(' ');
  }
  if (!hasDate || r.peekDigitAt(0)) {
    if (!readTime(r, fraction)) return false;
  }
  // The offset's form is checked, but its value is never applied.
  if (!r.done() && !r.offset()) return false;
  if (!r.done()) return false;
  // For days before 1899-12-30 the fraction is subtracted, so 1899-12-29 12:00 gives -1.5.
  out = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  return true;
}

}  // namespace odbcmodel
