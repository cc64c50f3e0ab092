#pragma once
// Numbers of the POSIX VariantChangeType: whole numbers reached from every
// scalar kind with OLE's rounding (half to even), text that reads as a number,
// and the texts that numbers and dates take. Each step answers an HRESULT:
// DISP_E_TYPEMISMATCH for text that is no number, DISP_E_OVERFLOW for a value
// that does not fit.
#include <cstdint>
#include <string>

#include "core/oleauto_posix.h"

namespace ole_posix {

// A whole number with its sign kept apart, so that every 64-bit value, signed
// or unsigned, has one form.
struct Whole {
  bool negative = false;
  uint64_t magnitude = 0;
};

HRESULT wholeFromDouble(double d, Whole& out);
HRESULT wholeFromCurrency(int64_t cy, Whole& out);  // CY: value * 10000
HRESULT wholeFromDecimal(const DECIMAL& d, Whole& out);
// Optional blanks, an optional sign, digits with an optional decimal fraction
// and an optional exponent ("1e3"), optional blanks. Locale-dependent forms
// (thousands separators, currency symbols, trailing signs, parentheses, "&H")
// are not read.
HRESULT wholeFromText(const OLECHAR* s, UINT length, Whole& out);
HRESULT doubleFromText(const OLECHAR* s, UINT length, double& out);
double doubleFromDecimal(const DECIMAL& d);

// Fits a whole number into [low, high]; DISP_E_OVERFLOW when it is outside.
HRESULT fitSigned(const Whole& w, int64_t low, int64_t high, int64_t& out);
HRESULT fitUnsigned(const Whole& w, uint64_t high, uint64_t& out);

// Texts as OLE gives them with no flags: integers as plain digits; doubles
// with 15 significant digits and floats with 7 (the C "%G" form: "1.5",
// "1E+20", "1E-05"); currency and decimals with their fraction, trailing
// zeros dropped.
std::string textOfSigned(int64_t v);
std::string textOfUnsigned(uint64_t v);
std::string textOfDouble(double d, int significantDigits);
std::string textOfCurrency(int64_t cy);
HRESULT textOfDecimal(const DECIMAL& d, std::string& out);  // E_INVALIDARG: scale over 28
// Dates in a fixed, locale-free form: "2023-03-15 12:00:00", the time left out
// at midnight ("2023-03-15") and the date left out on day 0 ("06:00:00"), the
// same omissions as OLE's locale-dependent form. E_INVALIDARG outside the
// years 100..9999.
HRESULT textOfDate(DATE d, std::string& out);

}  // namespace ole_posix
