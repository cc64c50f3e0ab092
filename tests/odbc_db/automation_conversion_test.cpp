// Field values to text and to 64-bit integers, and the coercion results they
// rest on. Every case here is one that OLE Automation defines regardless of
// the locale, so the tables hold on Windows (oleaut32) and elsewhere alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/com_ref.h"
#include "tests/odbc_db/automation_fake_object.h"
#include "tests/odbc_db/automation_values.h"

namespace {

using namespace values;

// Worked rows: vbool(true) holds VARIANT_TRUE, which prints as -1. Byref rows read through to
// their target. Empty, NULL, error and array values all give empty text, and so does a BSTR
// pointer that is null.
TEST(FieldValueToText, Table) {
  int32_t number = 42;
  // padded owns the string, and paddedChars only copies its pointer. The byref row then reads
  // through two levels: variant, then BSTR pointer, then characters.
  ole::Bstr padded(u"padded  ");
  BSTR paddedChars = padded.get();
  struct Case {
    const char* what;
    FieldValue value;
    Text expected;
  };
  // number and paddedChars must outlive the whole table, since the byref rows point at them and
  // own nothing.
  const Case cases[] = {
      {"text keeps blanks at both ends", str(u"  name  "), u"  name  "},
      {"text is cut at its first NUL", str(TextView(u"ab\0cd", 5)), u"ab"},
      {"empty text", str(u""), u""},
      {"absent string", nullBstr(), u""},
      {"CJK text", str(u"\u65e5\u5fd7"), u"\u65e5\u5fd7"},
      {"int", i4(131072), u"131072"},
      {"negative int", i4(-42), u"-42"},
      {"smallint", i2(-7), u"-7"},
      {"bigint beyond 32 bits", i8(9876543210123), u"9876543210123"},
      {"smallest bigint", i8(INT64_MIN), u"-9223372036854775808"},
      {"unsigned byte", ui1(255), u"255"},
      {"unsigned int", ui4(4294967295u), u"4294967295"},
      {"whole double", r8(3.0), u"3"},
      {"double with exponent", r8(1e20), u"1E+20"},
      {"true, a number without flags", vbool(true), u"-1"},
      {"false", vbool(false), u"0"},
      {"empty", empty(), u""},
      {"NULL", null(), u""},
      {"error value", error(), u""},
      {"array", bytes(2), u""},
      {"reference to an int", byref(VT_I4, &number), u"42"},
      {"reference to text", byref(VT_BSTR, &paddedChars), u"padded  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.toText(), c.expected) << c.what;
  }
}

// Doubles, currency and decimals round half to even. Text must be a whole number, with optional
// blanks, sign and exponent; anything else, including "12abc", gives 0. Worked row: decimal(350,
// 0, 2, true) is -3.50, and half to even takes it to -4.
TEST(FieldValueToInteger, Table) {
  // Larger than 32 bits, so the byref row shows that a reference is read at full width.
  int64_t big = 6000000000;
  struct Case {
    const char* what;
    FieldValue value;
    int64_t expected;
  };
  const Case cases[] = {
      {"smallint widened with its sign", i2(-7), -7},
      {"int", i4(2147483647), 2147483647},
      {"negative int", i4(-1), -1},
      {"bigint beyond 32 bits, whole", i8(5000000000), 5000000000},
      {"smallest bigint", i8(INT64_MIN), INT64_MIN},
      {"unsigned int", ui4(4294967295u), 4294967295},
      {"numeric text", str(u"42"), 42},
      {"numeric text with blanks", str(u"  42  "), 42},
      {"negative text", str(u"-42"), -42},
      {"text with a plus sign", str(u"+42"), 42},
      {"text with an exponent", str(u"1E+3"), 1000},
      {"largest bigint as text", str(u"9223372036854775807"), INT64_MAX},
      {"smallest bigint as text", str(u"-9223372036854775808"), INT64_MIN},
      {"text beyond 64 bits", str(u"9223372036854775808"), 0},
      {"non-numeric text", str(u"abc"), 0},
      {"number followed by letters", str(u"12abc"), 0},
      {"empty text", str(u""), 0},
      {"blank text", str(u"   "), 0},
      {"double 2.5 rounds to even", r8(2.5), 2},
      {"double 3.5 rounds to even", r8(3.5), 4},
      {"double -2.5 rounds to even", r8(-2.5), -2},
      {"double 0.5 rounds to even", r8(0.5), 0},
      {"double 2.51 rounds up", r8(2.51), 3},
      {"double beyond 64 bits", r8(1e20), 0},
      {"float 2.5", r4(2.5f), 2},
      {"currency 2.5", currency(25000), 2},
      {"currency 3.5", currency(35000), 4},
      {"decimal 2.5", decimal(25, 0, 1, false), 2},
      {"decimal -3.50", decimal(350, 0, 2, true), -4},
      {"decimal of 2^64", decimal(0, 1, 0, false), 0},
      {"true", vbool(true), -1},
      {"empty", empty(), 0},
      {"NULL", null(), 0},
      {"error value", error(), 0},
      {"array", bytes(8), 0},
      {"reference to a bigint", byref(VT_I8, &big), 6000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.toInteger(), c.expected) << c.what;
}

// Reads the integer from whichever member the result's type fills.
int64_t integerIn(const VARIANT& v) {
  switch (v.vt) {
    case VT_UI1:
      return v.bVal;
    case VT_I2:
      return v.iVal;
    case VT_I4:
      return v.lVal;
    case VT_I8:
      return v.llVal;
    // -999 marks a type no row targets, so a wrong result type cannot pass as a real value.
    default:
      return -999;
  }
}

// Why a conversion fails matters to callers that see more than 0.
TEST(VariantChangeTypeToInteger, ResultsAndFailures) {
  struct Case {
    const char* what;
    FieldValue value;
    VARTYPE target;
    HRESULT hr;
    int64_t expected;
  };
  // Worked rows: vbool(true) is VARIANT_TRUE, all 16 bits set, so as a byte it keeps its low eight
  // bits, 255. "-2147483648" is exactly INT32_MIN and fits, while "2147483648" is one past
  // INT32_MAX and overflows. Empty converts to 0 with S_OK, whereas NULL fails.
  const Case cases[] = {
      {"NULL", null(), VT_I8, DISP_E_TYPEMISMATCH, 0},
      {"non-numeric text", str(u"abc"), VT_I8, DISP_E_TYPEMISMATCH, 0},
      {"error value", error(), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"text over the bigint range", str(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW, 0},
      {"text under the bigint range", str(u"-9223372036854775809"), VT_I8, DISP_E_OVERFLOW, 0},
      {"double over 64 bits", r8(-1e20), VT_I8, DISP_E_OVERFLOW, 0},
      {"text over the int range", str(u"2147483648"), VT_I4, DISP_E_OVERFLOW, 0},
      {"text at the int minimum", str(u"-2147483648"), VT_I4, S_OK, INT32_MIN},
      {"bigint into a smallint", i8(40000), VT_I2, DISP_E_OVERFLOW, 0},
      {"smallint widened", i2(-300), VT_I4, S_OK, -300},
      {"negative into a byte", i4(-42), VT_UI1, DISP_E_OVERFLOW, 0},
      {"256 into a byte", str(u"256"), VT_UI1, DISP_E_OVERFLOW, 0},
      {"255 into a byte", str(u"255"), VT_UI1, S_OK, 255},
      {"true into a byte keeps its bits", vbool(true), VT_UI1, S_OK, 255},
      {"empty", empty(), VT_I4, S_OK, 0},
  };
  for (const Case& c : cases) {
    FieldValue out;
    EXPECT_EQ(VariantChangeType(out.put(), const_cast<VARIANT*>(&c.value.get()), 0, c.target), c.hr)
        << c.what;
    if (c.hr == S_OK) {
      // The type is checked on its own first, so a wrong target shows up as its own failure and
      // not only as -999.
      EXPECT_EQ(out.type(), c.target) << c.what;
      EXPECT_EQ(integerIn(out.get()), c.expected) << c.what;
    }
  }
}

// The object's "Value" member (DISPID_VALUE) answers i4(5), and converting the object converts
// that answer, giving 5 and "5".
TEST(FieldValue, AnObjectConvertsThroughItsDefaultMember) {
  FakeObject* o = FakeObject::create();
  o->script(DISPID_VALUE, S_OK, i4(5));
  const ComRef ref(o, true);
  const FieldValue value = FieldValue::object(ref);
  EXPECT_EQ(value.toInteger(), 5);
  EXPECT_EQ(value.toText(), u"5");

  // After the member is rescripted to fail, the same FieldValue gives 0 and empty text. This shows
  // the member is called again on each conversion, not remembered.
  o->script(DISPID_VALUE, E_FAIL);
  EXPECT_EQ(value.toInteger(), 0);
  EXPECT_EQ(value.toText(), u"");
}

}  // namespace
