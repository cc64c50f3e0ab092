// The ODBC object model's parts that need no server: the connection string
// handed to FreeTDS and to other drivers, the text forms of dates and
// decimals, the VARIANTs of cached cells, and the ADO rules that refuse a
// call before any ODBC call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "odbc_db/automation/automation_backend.h"
#include "odbc_db/odbc_model/ado_errors.h"
#include "odbc_db/odbc_model/column_variant.h"
#include "odbc_db/odbc_model/connection_string.h"
#include "odbc_db/odbc_model/driver_dialect.h"
#include "odbc_db/odbc_model/odbc_model.h"
#include "tests/odbc_db/odbc_model_calls.h"

namespace {

using namespace odbcmodel;
using modeltest::call;
using modeltest::get;
using modeltest::put;

// One connection-string case: the string and the user and password arguments go into
// driverConnectionString, and each dialect has its own expected output. An empty argument leaves
// the string's own UID/PWD in place, as the first case shows.
struct StringCase {
  const char* what;
  const char16_t* in;
  const char16_t* user;
  const char16_t* password;
  const char16_t* freeTds;   // what FreeTDS is given; nullptr: refused
  const char16_t* standard;  // what any other driver is given; nullptr: refused
};

const StringCase kStringCases[] = {
    {"the tool's string: for FreeTDS the default port and TDS 7.4, for others nothing",
     u"driver={sql server};server=10.1.2.3;database=Maroveldb;uid=sa;pwd=s3cret", u"", u"",
     u"driver={sql server};server=10.1.2.3;database=Maroveldb;uid=sa;pwd=s3cret;Port=1433;"
     u"TDS_Version=7.4",
     u"driver={sql server};server=10.1.2.3;database=Maroveldb;uid=sa;pwd=s3cret"},
    {"a port in the server value is kept, none added", u"server=10.1.2.3,1434;database=d", u"", u"",
     u"server=10.1.2.3,1434;database=d;TDS_Version=7.4", u"server=10.1.2.3,1434;database=d"},
    {"a named instance gets no port", u"server=host\\inst;database=d", u"", u"",
     u"server=host\\inst;database=d;TDS_Version=7.4", u"server=host\\inst;database=d"},
    {"an explicit Port stays the only one", u"server=h;PORT=2000", u"", u"",
     u"server=h;PORT=2000;TDS_Version=7.4", u"server=h;PORT=2000"},
    {"no server, no port", u"dsn=x", u"", u"", u"dsn=x;TDS_Version=7.4", u"dsn=x"},
    {"a braced server value with ';' stays one value and adds no database",
     u"driver={sql server};server={10.0.0.1;database=master};database=Maroveldb", u"", u"",
     u"driver={sql server};server={10.0.0.1;database=master};database=Maroveldb;Port=1433;"
     u"TDS_Version=7.4",
     u"driver={sql server};server={10.0.0.1;database=master};database=Maroveldb"},
    {"a given TDS version is FreeTDS's business only", u"server=h,1;TDS_Version=5.0", u"", u"",
     u"server=h,1;TDS_Version=7.4", u"server=h,1;TDS_Version=5.0"},
    {"a repeated key keeps its first value (the ODBC rule)",
     u"server=h,1;database=a;DATABASE=master", u"", u"", u"server=h,1;database=a;TDS_Version=7.4",
     u"server=h,1;database=a"},
    {"}} in a braced value: FreeTDS gets one '}', other drivers the doubled one",
     u"server=h,1;pwd={a}}b;c}", u"", u"", u"server=h,1;pwd={a}b;c};TDS_Version=7.4",
     u"server=h,1;pwd={a}}b;c}"},
    {"a value that is only braces", u"server=h,1;pwd={{x}}}", u"", u"",
     u"server=h,1;pwd={{x}};TDS_Version=7.4", u"server=h,1;pwd={{x}}}"},
    {"user and password arguments replace UID/PWD and are braced when needed",
     u"server=h,1;uid=x;pwd=y", u"sa", u"p;w", u"server=h,1;UID=sa;PWD={p;w};TDS_Version=7.4",
     u"server=h,1;UID=sa;PWD={p;w}"},
    {"a '}' in an argument", u"server=h,1", u"", u"a}b", u"server=h,1;PWD={a}b};TDS_Version=7.4",
     u"server=h,1;PWD={a}}b}"},
    {"an argument cannot add an attribute", u"server=h,1;database=d", u"sa;database=master", u"p",
     u"server=h,1;database=d;UID={sa;database=master};PWD=p;TDS_Version=7.4",
     u"server=h,1;database=d;UID={sa;database=master};PWD=p"},
    {"blanks around keys and plain values are dropped, braced ones kept",
     u";; server = h,1 ; pwd={ p }", u"", u"", u"server=h,1;pwd={ p };TDS_Version=7.4",
     u"server=h,1;pwd={ p }"},
    {"an argument with blanks at its ends is braced, so they arrive", u"server=h,1", u"", u" p\t",
     u"server=h,1;PWD={ p\t};TDS_Version=7.4", u"server=h,1;PWD={ p\t}"},
    {"an unclosed brace is refused", u"server={h;database=d", u"", u"", nullptr, nullptr},
    {"text after a closing brace is refused", u"server={h}x;database=d", u"", u"", nullptr,
     nullptr},
    {"an attribute without '=' is refused", u"server=h;junk;database=d", u"", u"", nullptr,
     nullptr},
    {"a value holding \"};\" can't reach FreeTDS as one value, but other drivers",
     u"server=h;pwd={a}};b}", u"", u"", nullptr, u"server=h;pwd={a}};b}"},
    {"nor can such an argument", u"server=h", u"", u"a};database=master", nullptr,
     u"server=h;PWD={a}};database=master}"},
};

// Runs every case through both dialects, so one table checks that FreeTDS and other drivers get
// the same attributes in their own spellings.
TEST(OdbcModelConnectionString, WrittenAsEachDriverReadsIt) {
  for (const StringCase& c : kStringCases) {
    SCOPED_TRACE(c.what);
    for (const DriverDialect dialect : {DriverDialect::kFreeTds, DriverDialect::kStandard}) {
      const char16_t* expected = dialect == DriverDialect::kFreeTds ? c.freeTds : c.standard;
      SCOPED_TRACE(dialect == DriverDialect::kFreeTds ? "FreeTDS" : "standard");
      Text out;
      const bool ok = driverConnectionString(c.in, c.user, c.password, dialect, out);
      if (expected == nullptr) {
        // On an expected refusal, whatever was written to out is printed so a wrong acceptance can
        // be read in the failure.
        EXPECT_FALSE(ok) << text::toUtf8(out);
      } else {
        // ASSERT rather than EXPECT: comparing out after a refused call would only add a second,
        // misleading failure.
        ASSERT_TRUE(ok);
        EXPECT_EQ(text::toUtf8(out), text::toUtf8(expected));
      }
    }
  }
}

// What SQL Server's own driver is given reads back, by the ODBC rule, as
// exactly the values the tool put in.
TEST(OdbcModelConnectionString, StandardFormReadsBackAsTheValuesGiven) {
  // Each value tests one quoting rule of the standard form: '}' doubled inside braces, ';' and '='
  // kept inside braces, blanks at the ends kept by bracing, and "};", which FreeTDS refuses but
  // the standard form can still carry.
  const Text values[] = {u"a}b;c", u"{x}", u"}", u" lead", u"trail\t", u"p=w", u"};database=x"};
  for (const Text& v : values) {
    SCOPED_TRACE(text::toUtf8(v));
    Text out;
    ASSERT_TRUE(driverConnectionString(u"driver={sql server};server=h", u"sa", v,
                                       DriverDialect::kStandard, out));
    std::vector<ConnectionAttribute> attrs;
    // Parsing the output back gives four attributes: driver, server, then the UID and PWD that
    // come from the arguments. attrs[3] is the password, which must come back unchanged.
    ASSERT_TRUE(parseConnectionString(out, attrs));
    ASSERT_EQ(attrs.size(), 4u);
    EXPECT_EQ(attrs[3].key, u"PWD");
    EXPECT_EQ(attrs[3].value, v);
  }
}

TEST(OdbcModelConnectionString, NamedDriverIsTheFirstDriverValue) {
  // The first driver key wins, whatever its case. Braces are stripped, and blanks around the key
  // and a plain value are trimmed, as the second line shows.
  EXPECT_EQ(namedDriver(u"driver={sql server};server=h;DRIVER=x"), u"sql server");
  EXPECT_EQ(namedDriver(u" Driver = /usr/lib/libtdsodbc.so ;server=h"), u"/usr/lib/libtdsodbc.so");
  EXPECT_EQ(namedDriver(u"dsn=x;server=h"), u"");
  // A string that does not parse names no driver, so the answer is empty rather than a partial
  // value.
  EXPECT_EQ(namedDriver(u"driver={sql server"), u"");  // does not parse
}

// SQLDrivers' attribute lists as unixODBC, Wine (forwarding to it) and
// Windows give them: only a Driver entry naming FreeTDS's library counts.
TEST(OdbcModelDriverDialect, FreeTdsIsKnownByItsLibrary) {
  // Each case pairs one attribute list with whether it names FreeTDS.
  struct Case {
    const char* what;
    Text attributes;
    bool freeTds;
  };
  using namespace std::string_literals;
  // The lists are NUL-separated, so they are written as u16string literals with the s suffix,
  // which keeps the embedded NULs. Only the file name at the end of the Driver entry's path
  // counts, compared without regard to case and with a version suffix allowed. A description or a
  // folder named tdsodbc is not enough.
  const Case cases[] = {
      {"unixODBC's listing of FreeTDS",
       u"Description=FreeTDS\0Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\0UsageCount=1"s,
       true},
      {"blanks and case around the entry", u"UsageCount=1\0 DRIVER = /opt/LibTdsOdbc.so.0 "s, true},
      {"FreeTDS built for Windows", u"Driver=C:\\FreeTDS\\bin\\tdsodbc.dll\0"s, true},
      {"Windows' own SQL Server driver", u"Driver=C:\\Windows\\system32\\SQLSRV32.dll\0"s, false},
      {"Windows' listing without a Driver entry",
       u"UsageCount=1\0SQLLevel=1\0FileUsage=0\0DriverODBCVer=03.50\0"s, false},
      {"the name in a description does not count", u"Description=tdsodbc\0Driver=/x/libmsodbc.so"s,
       false},
      {"a folder named like it does not count", u"Driver=/opt/tdsodbc/libother.so"s, false},
      {"nothing listed", u""s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(attributesNameFreeTds(c.attributes), c.freeTds);
  }
  // isFreeTdsLibrary also takes a bare name rather than a full path.
  EXPECT_TRUE(isFreeTdsLibrary(u"libtdsodbc.so"));
  EXPECT_FALSE(isFreeTdsLibrary(u"sql server"));
}

TEST(OdbcModelConnectionString, BracedValuesAreOneAttributeEach) {
  std::vector<ConnectionAttribute> attrs;
  // The server value's braces hide its ';' and "database=", so four attributes come back, not
  // five. "}}" inside braces reads back as one '}'.
  ASSERT_TRUE(parseConnectionString(
      u"driver={sql server};server={1.2.3.4;database=master};pwd={x}}y;z};database=Maroveldb",
      attrs));
  ASSERT_EQ(attrs.size(), 4u);
  EXPECT_EQ(attrs[0].value, u"sql server");
  EXPECT_EQ(attrs[1].key, u"server");
  EXPECT_EQ(attrs[1].value, u"1.2.3.4;database=master");
  EXPECT_EQ(attrs[2].value, u"x}y;z");
  EXPECT_EQ(attrs[3].key, u"database");
  EXPECT_EQ(attrs[3].value, u"Maroveldb");
}

// An OLE date is days since 1899-12-30, with the time of day as the fraction.
TEST(OdbcModelValues, DateTextsBecomeOleDates) {
  struct Case {
    const char* text;
    bool ok;
    double expected;
  };
  // Worked: 1900-01-01 is two days after day 0, so 2.0. 2024-02-29 12:00 is day 45351 plus half a
  // day, so 45351.5. Before day 0 the whole part counts back and the fraction still counts
  // forward, so 1899-12-29 06:00 is -1 and 0.25, written -1.25. Out-of-range fields, trailing text
  // and an empty text are refused.
  const Case cases[] = {
      {"1899-12-30", true, 0.0},
      {"1900-01-01 00:00:00.000", true, 2.0},
      {"2024-02-29 12:00:00", true, 45351.5},
      {"2024-02-29 18:00:00.0000000 +08:00", true, 45351.75},  // offset ignored
      {"1899-12-29 06:00:00", true, -1.25},                    // OLE: days back, time forward
      {"1753-01-01", true, -53688.0},
      {"06:00:00.5", true, (6 * 3600 + 0.5) / 86400.0},
      {"2024-13-01", false, 0},
      {"2024-01-01 24:00:00", false, 0},
      {"2024-01-01x", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // d starts at -7, which no case expects, so a success that never writes d fails the
    // comparison.
    double d = -7;
    ASSERT_EQ(parseOleDate(c.text, d), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d, c.expected);
    }
  }
}

// Each decimal case gives the 96-bit mantissa split as Hi32 and Lo64, plus the scale and the sign.
TEST(OdbcModelValues, DecimalTextsBecomeDecimals) {
  struct Case {
    const char16_t* text;
    bool ok;
    uint32_t hi;
    uint64_t lo;
    uint8_t scale;
    bool negative;
  };
  // Worked: "123.4500" keeps its trailing zeros as mantissa 1234500 with scale 4. "-0.5" is
  // mantissa 5, scale 1, with the sign held apart. 2^96-1 fills every bit of Hi32 and Lo64. One
  // more overflows and is refused, and so is a 31-digit text.
  const Case cases[] = {
      {u"123.4500", true, 0, 1234500, 4, false},
      {u"-0.5", true, 0, 5, 1, true},
      {u".25", true, 0, 25, 2, false},
      {u"79228162514264337593543950335", true, 0xFFFFFFFFu, ~0ull, 0, false},  // 2^96 - 1
      {u"79228162514264337593543950336", false, 0, 0, 0, false},
      {u"1234567890123456789012345678901", false, 0, 0, 0, false},
      {u"1.2.3", false, 0, 0, 0, false},
      {u"", false, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::toUtf8(c.text));
    DECIMAL d;
    ASSERT_EQ(parseDecimal(c.text, d), c.ok);
    // Refused cases check only the return value; d's contents are then not compared.
    if (!c.ok) continue;
    EXPECT_EQ(d.Hi32, c.hi);
    EXPECT_EQ(d.Lo64, c.lo);
    EXPECT_EQ(d.scale, c.scale);
    EXPECT_EQ(d.sign != 0, c.negative);
  }
}

TEST(OdbcModelValues, CellsBecomeTheVariantsAdoGives) {
  // The length 15 is passed explicitly so the embedded NUL and the blanks after it stay in the
  // text. The BSTR is read back by SysStringLen, not up to a NUL, so all 15 units must arrive.
  Cell padded;
  padded.kind = CellKind::text;
  padded.text = Text(u"MarovelDB  \0x  ", 15);  // blanks and a NUL kept
  FieldValue v;
  ASSERT_EQ(cellToVariant(padded, v.put()), S_OK);
  ASSERT_EQ(v.type(), VT_BSTR);
  EXPECT_EQ(Text(reinterpret_cast<const char16_t*>(v.get().bstrVal), SysStringLen(v.get().bstrVal)),
            padded.text);

  // A binary cell becomes a one-dimensional SAFEARRAY of bytes whose element count and contents
  // match the cell.
  Cell bytes;
  bytes.kind = CellKind::binary;
  bytes.bytes = {0x00, 0xFF, 0x10};
  ASSERT_EQ(cellToVariant(bytes, v.put()), S_OK);
  ASSERT_EQ(v.type(), VT_ARRAY | VT_UI1);
  ASSERT_EQ(v.get().parray->rgsabound[0].cElements, 3u);
  EXPECT_EQ(std::memcmp(v.get().parray->pvData, bytes.bytes.data(), 3), 0);

  // Thirty-two integer digits exceed DECIMAL's 96 bits, so the cell falls back to a VT_R8 double
  // instead of failing.
  Cell wide;
  wide.kind = CellKind::decimal;
  wide.text = u"12345678901234567890123456789012.5";  // beyond DECIMAL: a double
  ASSERT_EQ(cellToVariant(wide, v.put()), S_OK);
  ASSERT_EQ(v.type(), VT_R8);
  EXPECT_DOUBLE_EQ(v.get().dblVal, 12345678901234567890123456789012.5);

  // 5000000000 is larger than any int32, so the variant must be VT_I8.
  Cell big;
  big.kind = CellKind::int64;
  big.integer = 5000000000;
  ASSERT_EQ(cellToVariant(big, v.put()), S_OK);
  ASSERT_EQ(v.type(), VT_I8);
  EXPECT_EQ(v.get().llVal, 5000000000);

  // A default-made Cell becomes VT_NULL.
  ASSERT_EQ(cellToVariant(Cell{}, v.put()), S_OK);
  EXPECT_EQ(v.type(), VT_NULL);
}

// createOdbcObject returns 1 and fills object only for the Connection and Recordset ProgIDs,
// matched without regard to case. A versioned ProgID, Command and an empty name give 0 and leave
// object empty.
TEST(OdbcModelObjects, ProgIdsMatchWithoutRegardToCase) {
  const struct {
    const char16_t* progId;
    int32_t created;
  } cases[] = {
      {u"ADODB.Connection", 1},
      {u"adodb.connection", 1},
      {u"ADODB.recordset", 1},
      {u"ADODB.Recordset", 1},
      {u"ADODB.Command", 0},
      {u"ADODB.Connection.6.0", 0},
      {u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::toUtf8(c.progId));
    ComRef object;
    EXPECT_EQ(automation::createOdbcObject(c.progId, object), c.created);
    EXPECT_EQ(object.empty(), c.created == 0);
  }
}

// Each test gets a fresh Connection and Recordset, so no state carries over between tests.
class OdbcModelNoServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(automation::createOdbcObject(u"ADODB.Connection", connection_), 1);
    ASSERT_EQ(automation::createOdbcObject(u"ADODB.recordset", recordset_), 1);
  }
  ComRef connection_;
  ComRef recordset_;
};

// State 0 is closed, and Close on a closed Connection is refused.
TEST_F(OdbcModelNoServer, ConnectionRefusesBeforeReachingTheDriver) {
  EXPECT_EQ(modeltest::int32Of(connection_, u"State"), 0);
  // Open's last argument is -1, as the test passes it. The unclosed brace makes
  // driverConnectionString refuse, so Open answers kInvalidArgument. Diagnostics are still
  // recorded and State stays closed.
  EXPECT_EQ(call(connection_, u"Close"), kObjectClosed);
  // A string FreeTDS would misread never reaches it.
  EXPECT_EQ(call(connection_, u"Open",
                 {FieldValue::text(u"driver={sql server};server={h"), FieldValue::text(u""),
                  FieldValue::text(u""), FieldValue::int32(-1)}),
            kInvalidArgument);
  EXPECT_NE(lastDiagnostics(connection_.get()), u"");
  EXPECT_EQ(modeltest::int32Of(connection_, u"State"), 0);
  // The reason is in Errors, as the provider's.
  const ComRef errors = modeltest::getObject(connection_, u"Errors");
  ASSERT_EQ(modeltest::int32Of(errors, u"Count"), 1);
  const ComRef error = modeltest::getObject(errors, u"Item", {FieldValue::int32(0)});
  EXPECT_EQ(modeltest::int32Of(error, u"Number"), kProviderError);
  EXPECT_EQ(modeltest::int32Of(error, u"NativeError"), 0);
  FieldValue description;
  ASSERT_EQ(modeltest::get(error, u"Description", description), S_OK);
  EXPECT_EQ(description.toText(), u"connection string not accepted");
  // Errors refuses what is no position in it, and Clear empties it.
  FieldValue v;
  // Item takes only a numeric position: a name gives kItemNotFound and no argument gives
  // DISP_E_BADPARAMCOUNT. Count cannot be written.
  EXPECT_EQ(modeltest::get(errors, u"Item", v, {FieldValue::text(u"first")}), kItemNotFound);
  EXPECT_EQ(modeltest::get(errors, u"Item", v), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(modeltest::put(errors, u"Count", FieldValue::int32(3)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(call(errors, u"Clear"), S_OK);
  EXPECT_EQ(modeltest::int32Of(errors, u"Count"), 0);
}

// A Connection takes its timeout from the process-wide default when it is created, so only objects
// made after setDefaultConnectionTimeout see the new value. The default is set back to 15 so later
// tests see that value.
TEST_F(OdbcModelNoServer, ConnectionTimeoutDefaultsToTheHookAndRejectsNegatives) {
  EXPECT_EQ(modeltest::int32Of(connection_, u"ConnectionTimeout"), defaultConnectionTimeout());
  setDefaultConnectionTimeout(3);
  ComRef second;
  ASSERT_EQ(automation::createOdbcObject(u"ADODB.Connection", second), 1);
  EXPECT_EQ(modeltest::int32Of(second, u"ConnectionTimeout"), 3);
  setDefaultConnectionTimeout(15);

  // A negative timeout is refused and leaves the value unchanged. CursorLocation stores whatever
  // it is given.
  EXPECT_EQ(put(connection_, u"ConnectionTimeout", FieldValue::int32(-1)), kInvalidArgument);
  ASSERT_EQ(put(connection_, u"ConnectionTimeout", FieldValue::int32(7)), S_OK);
  EXPECT_EQ(modeltest::int32Of(connection_, u"ConnectionTimeout"), 7);
  ASSERT_EQ(put(connection_, u"CursorLocation", FieldValue::int32(3)), S_OK);
  EXPECT_EQ(modeltest::int32Of(connection_, u"CursorLocation"), 3);
}

// Open needs an open Connection made by this model. A closed one, another object passed as
// VT_DISPATCH, a plain integer and a missing argument all give kInvalidConnection, and State stays
// 0.
TEST_F(OdbcModelNoServer, RecordsetNeedsOneOfOurOpenConnections) {
  const FieldValue select = FieldValue::text(u"select 1");
  const FieldValue none = FieldValue::int32(-1);
  // A closed Connection of ours.
  EXPECT_EQ(call(recordset_, u"Open", {select, FieldValue::unknown(connection_), none, none, none}),
            kInvalidConnection);
  // Another object (here another Recordset), as VT_DISPATCH too.
  EXPECT_EQ(call(recordset_, u"Open", {select, FieldValue::object(recordset_), none, none, none}),
            kInvalidConnection);
  EXPECT_EQ(call(recordset_, u"Open", {select, FieldValue::int32(5), none, none, none}),
            kInvalidConnection);
  EXPECT_EQ(call(recordset_, u"Open", {select}), kInvalidConnection);
  EXPECT_EQ(modeltest::int32Of(recordset_, u"State"), 0);
}

// Before any Open, every cursor call and NextRecordset and EOF answer kObjectClosed. Fields still
// exists, with Count 0, but refuses Item.
TEST_F(OdbcModelNoServer, ANeverOpenedRecordsetRefusesEveryCursorCall) {
  for (const char16_t* method : {u"Close", u"MoveFirst", u"MoveNext", u"MovePrevious"}) {
    SCOPED_TRACE(text::toUtf8(method));
    EXPECT_EQ(call(recordset_, method), kObjectClosed);
  }
  FieldValue v;
  EXPECT_EQ(get(recordset_, u"NextRecordset", v), kObjectClosed);
  EXPECT_EQ(get(recordset_, u"EOF", v), kObjectClosed);
  const ComRef fields = modeltest::getObject(recordset_, u"Fields");
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(modeltest::int32Of(fields, u"Count"), 0);
  EXPECT_EQ(get(fields, u"Item", v, {FieldValue::text(u"name")}), kObjectClosed);
}

}  // namespace
