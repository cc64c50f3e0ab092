// The coercions of our own OLE subset where OLE's answer depends on the
// locale or where we deliberately differ from a quirk of oleaut32. These are
// this subset's documented choices, so they are tested here only.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/odbc_db/automation_values.h"

namespace {

using namespace values;

// Each row converts one value with FieldValue::toInteger. A row whose value cannot be read expects
// 0, so an unreadable value and a true zero give the same answer here.
TEST(PosixCoercionToInteger, Table) {
  struct Case {
    // Streamed after a failing check so the output names the row that failed.
    const char* what;
    FieldValue value;
    int64_t expected;
  };
  const Case cases[] = {
      {"fraction rounds half to even (down)", str(u"2.5"), 2},
      {"fraction rounds half to even (up)", str(u"3.5"), 4},
      {"negative fraction", str(u"-2.5"), -2},
      {"over one half", str(u"2.51"), 3},
      {"one half plus a far digit", str(u"2.50000000000000000001"), 3},
      {"no digits before the point", str(u".5"), 0},
      {"no digits after the point", str(u"1."), 1},
      {"fraction with exponent", str(u"1.5e1"), 15},
      {"negative exponent", str(u"25e-1"), 2},
      {"tiny", str(u"1e-400"), 0},
      {"zero with a huge exponent", str(u"0e999999"), 0},
      {"huge exponent", str(u"1e400"), 0},
      {"leading zeros", str(u"00012"), 12},
      {"unicode blanks", str(u"\u3000 5 \u00a0"), 5},
      {"read up to the first NUL", str(TextView(u"42\0junk", 7)), 42},
      {"thousands separator is not read", str(u"1,000"), 0},
      {"hexadecimal is not read", str(u"&H10"), 0},
      {"parentheses are not read", str(u"(5)"), 0},
      {"trailing sign is not read", str(u"5-"), 0},
      {"two points", str(u"1.2.3"), 0},
      {"exponent without digits", str(u"1e"), 0},
      {"sign alone", str(u"-"), 0},
      {"two signs", str(u"+-1"), 0},
      // oleaut32 answers -1 here; the value does not fit.
      {"unsigned beyond the bigint range", ui8(UINT64_MAX), 0},
      // oleaut32 takes one off every negative currency; we round half to even.
      {"negative currency, whole", currency(-10000), -1},
      {"negative currency, one half", currency(-25000), -2},
      {"negative currency, over one half", currency(-15001), -2},
      // Wine's oleaut32 stops at 2^62; the 64-bit range goes on to 2^63.
      {"double between 2^62 and 2^63", r8(4.7e18), 4700000000000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.toInteger(), c.expected) << c.what;
}

// Each row converts one value with FieldValue::toText. The layout of numbers and dates here stays
// the same whatever the locale.
TEST(PosixCoercionToText, Table) {
  struct Case {
    const char* what;
    FieldValue value;
    Text expected;
  };
  // Worked rows: currency(123456789) is 123456789 / 10000 = 12345.6789. decimal(350, 0, 2, true)
  // is -350 / 10^2 = -3.50, which loses its trailing zero. decimal(0, 1, 0, false) has a high part
  // of 1, so it is 2^64. date(2958465.999995) is 0.000005 × 86400 ≈ 0.43 s before the end of 9999,
  // so rounding to the second carries it into 10000 and the text is empty.
  const Case cases[] = {
      // Doubles: 15 significant digits, floats 7, in the C "%G" form.
      {"double", r8(1.5), u"1.5"},
      {"double rounded to 15 digits", r8(0.1 + 0.2), u"0.3"},
      {"a third", r8(1.0 / 3), u"0.333333333333333"},
      {"small double", r8(1e-5), u"1E-05"},
      {"large double", r8(123456789012345678.0), u"1.23456789012346E+17"},
      {"negative zero", r8(-0.0), u"0"},
      {"float", r4(0.1f), u"0.1"},
      {"currency", currency(123456789), u"12345.6789"},
      {"negative currency", currency(-15000), u"-1.5"},
      {"whole currency", currency(50000), u"5"},
      {"decimal drops trailing zeros", decimal(350, 0, 2, true), u"-3.5"},
      {"decimal below one", decimal(5, 0, 3, false), u"0.005"},
      {"negative decimal zero", decimal(0, 0, 2, true), u"0"},
      {"decimal beyond 64 bits", decimal(0, 1, 0, false), u"18446744073709551616"},
      // Dates: fixed and locale-free, with OLE's omissions.
      {"date and time", date(45000.5), u"2023-03-15 12:00:00"},
      {"midnight leaves the time out", date(45000), u"2023-03-15"},
      {"day 0 leaves the date out", date(0.25), u"06:00:00"},
      {"day 0 at midnight", date(0), u"00:00:00"},
      {"before day 0 the time still counts forward", date(-1.25), u"1899-12-29 06:00:00"},
      {"rounded to the second", date(2.0 + 0.4 / 86400), u"1900-01-01"},
      {"first day", date(-657434), u"0100-01-01"},
      {"outside the years 100 to 9999", date(1e7), u""},
      {"last second of 9999 rounding into 10000", date(2958465.999995), u""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.toText(), c.expected) << c.what;
}

// Calls VariantChangeType directly so that failing rows can check which HRESULT comes back. The
// expected double is compared only on S_OK. Worked row: i8(9007199254740993) is 2^53 + 1, which a
// double cannot hold. It lies halfway between 2^53 and 2^53 + 2, and round-to-even gives 2^53.
TEST(PosixCoercion, ToDoubles) {
  struct Case {
    const char* what;
    FieldValue value;
    VARTYPE target;
    HRESULT hr;
    double expected;
  };
  const Case cases[] = {
      {"text with blanks and exponent", str(u" 1e3 "), VT_R8, S_OK, 1000},
      {"fractional text", str(u"-0.125"), VT_R8, S_OK, -0.125},
      {"bigint", i8(9007199254740993), VT_R8, S_OK, 9007199254740992.0},
      {"currency", currency(25000), VT_R8, S_OK, 2.5},
      {"decimal", decimal(125, 0, 3, true), VT_R8, S_OK, -0.125},
      {"non-numeric text", str(u"abc"), VT_R8, DISP_E_TYPEMISMATCH, 0},
      {"text beyond doubles", str(u"1e400"), VT_R8, DISP_E_OVERFLOW, 0},
      {"double beyond floats", r8(1e300), VT_R4, DISP_E_OVERFLOW, 0},
      {"NULL", null(), VT_R8, DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& c : cases) {
    // A fresh, empty destination for each row.
    FieldValue out;
    EXPECT_EQ(VariantChangeType(out.put(), &c.value.get(), 0, c.target), c.hr) << c.what;
    if (c.hr == S_OK) {
      // Every row that succeeds targets VT_R8, so dblVal is the member that holds its result.
      EXPECT_EQ(out.get().dblVal, c.expected) << c.what;
    }
  }
}

// A failed change must neither clear nor overwrite the destination: it has to read "keep"
// afterwards. A target type the subset does not handle reports E_NOTIMPL, not a type mismatch.
TEST(PosixCoercion, FailureLeavesTheDestinationAsItWas) {
  FieldValue dest = str(u"keep");
  const FieldValue source = str(u"abc");
  // The destination is reached through get() with const removed, so the old "keep" text is still
  // in it when the conversion runs.
  EXPECT_EQ(VariantChangeType(const_cast<VARIANT*>(&dest.get()), &source.get(), 0, VT_I8),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(dest.toText(), u"keep");
  // Targets outside the subset say so.
  EXPECT_EQ(VariantChangeType(const_cast<VARIANT*>(&dest.get()), &source.get(), 0, VT_DATE),
            E_NOTIMPL);
}

}  // namespace
