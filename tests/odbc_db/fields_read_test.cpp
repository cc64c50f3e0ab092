// Field reads through the record set (Fields -> Item -> Value, made afresh
// and let go every time) and the two wrapper classes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "odbc_db/connection.h"
#include "odbc_db/fields.h"
#include "odbc_db/record_set.h"
#include "tests/odbc_db/fake_ado.h"

namespace {

using fakeado::FakeAdo;

// Fills the VARIANT behind put() directly to make a 16-bit integer, the width the fileid column is
// read back in.
FieldValue int16Value(int16_t v) {
  FieldValue f;
  VARIANT* p = f.put();
  p->vt = VT_I2;
  p->iVal = v;
  return f;
}

// A VT_I8 value: the pages rows hold 5000000000 and -5000000000, past 32 bits, so any cut to int32
// would show in the reads.
FieldValue int64Value(int64_t v) {
  FieldValue f;
  VARIANT* p = f.put();
  p->vt = VT_I8;
  p->llVal = v;
  return f;
}

// Only vt is set, since VT_NULL carries no payload.
FieldValue nullValue() {
  FieldValue f;
  f.put()->vt = VT_NULL;
  return f;
}

// 128 UTF-16 units in all: the 9-character name plus 119 blanks, so the test can check that the
// padding of a fixed-width column is kept.
const Text kPaddedName = u"MarovelDB" + Text(119, u' ');  // nchar(128)

class FieldReads : public ::testing::Test {
 protected:
  // Connects, loads two rows into the fake, then queries. The fake's call log is cleared last, so
  // each test counts only its own calls.
  void SetUp() override {
    ASSERT_EQ(db_.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), 1);
    // The two rows cover a positive and a negative int32, both signs of a 64-bit value, a padded
    // and an unpadded name, and a null against a set maxsize.
    ado_.rows = {
        {{u"fileid", int16Value(1)},
         {u"size", FieldValue::int32(1280)},
         {u"name", FieldValue::text(kPaddedName)},
         {u"pages", int64Value(5000000000LL)},
         {u"maxsize", nullValue()}},
        {{u"fileid", int16Value(2)},
         {u"size", FieldValue::int32(-1)},
         {u"name", FieldValue::text(u"MarovelDB_log")},
         {u"pages", int64Value(-5000000000LL)},
         {u"maxsize", FieldValue::int32(268435456)}},
    };
    ASSERT_EQ(rs_.query(u"select * from [Maroveldb].[dbo].[sysfiles]", &db_), 1);
    ado_.calls.clear();
  }

  // Declared before db_ and rs_, so it is built before them and destroyed after them.
  FakeAdo ado_;
  rg_ShuJuKu_ODBCShuJuKu db_;
  rg_ShuJuKu_ODBCJiLuJi rs_;
};

TEST_F(FieldReads, ReadsTheCurrentRowWithPaddingSignAndWidthKept) {
  ASSERT_EQ(rs_.moveFirst(), 1);
  EXPECT_EQ(rs_.fieldValue(u"name").toText(), kPaddedName);
  EXPECT_EQ(rs_.fieldInteger(u"size"), 1280);
  EXPECT_EQ(rs_.fieldInteger(u"fileid"), 1);
  EXPECT_EQ(rs_.fieldInteger(u"pages"), 5000000000LL);  // not cut to 32 bits
  // A null reads three ways: as type VT_NULL, as empty text and as integer 0.
  EXPECT_EQ(rs_.fieldValue(u"maxsize").type(), VT_NULL);
  EXPECT_EQ(rs_.fieldValue(u"maxsize").toText(), u"");
  EXPECT_EQ(rs_.fieldInteger(u"maxsize"), 0);
  EXPECT_EQ(rs_.fieldValue(u"SIZE").toText(), u"1280");  // ADO names ignore case

  // The second row checks that size -1 keeps its sign and -5000000000 keeps its full width.
  ASSERT_EQ(rs_.moveNext(), 1);
  EXPECT_EQ(rs_.fieldValue(u"name").toText(), u"MarovelDB_log");
  EXPECT_EQ(rs_.fieldInteger(u"size"), -1);
  EXPECT_EQ(rs_.fieldInteger(u"pages"), -5000000000LL);
}

// Which of the three calls reach an ADO object, and what the read gives.
struct ReadCase {
  const char* what;
  std::function<void(rg_ShuJuKu_ODBCJiLuJi&)> position;
  const char16_t* name;
  // How many Fields.Item and Field.Value calls one read makes; Fields itself is checked at exactly
  // one call per read.
  int itemCalls;
  int valueCalls;
  // Whether the read yields a non-empty value; when true the integer read must give 1280,
  // otherwise 0.
  bool hasValue;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadPath : public FieldReads, public ::testing::WithParamInterface<ReadCase> {};

// Each case reads twice, as a value and as an integer. Both reads must go through Fields once and
// leave no field or collection object alive.
TEST_P(ReadPath, EveryReadGoesFieldsItemValueAndKeepsNothing) {
  const ReadCase& c = GetParam();
  c.position(rs_);
  // Cleared after positioning, so the moves a case makes are not counted below.
  ado_.calls.clear();

  const FieldValue value = rs_.fieldValue(c.name);
  EXPECT_EQ(ado_.count("Recordset", "Fields"), 1);
  EXPECT_EQ(ado_.count("Fields", "Item"), c.itemCalls);
  EXPECT_EQ(ado_.count("Field", "Value"), c.valueCalls);
  EXPECT_EQ(!value.isEmpty(), c.hasValue);
  EXPECT_EQ(ado_.liveFieldObjects(), 0);  // the field and the collection were let go

  ado_.calls.clear();
  const int64_t number = rs_.fieldInteger(c.name);
  EXPECT_EQ(ado_.count("Recordset", "Fields"), 1);
  EXPECT_EQ(ado_.count("Field", "Value"), c.valueCalls);
  EXPECT_EQ(number, c.hasValue ? 1280 : 0);
  EXPECT_EQ(ado_.liveFieldObjects(), 0);
}

// Straight after the query, Item and Value are reached but no value comes back; an unknown name or
// a closed record set stops before Value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadPath,
    ::testing::Values(
        ReadCase{"first_row", [](rg_ShuJuKu_ODBCJiLuJi& r) { r.moveFirst(); }, u"size", 1, 1, true},
        ReadCase{"straight_after_query", [](rg_ShuJuKu_ODBCJiLuJi&) {}, u"size", 1, 1, false},
        ReadCase{"unknown_name", [](rg_ShuJuKu_ODBCJiLuJi& r) { r.moveFirst(); }, u"nosuch", 1, 0,
                 false},
        ReadCase{"past_the_last_row",
                 [](rg_ShuJuKu_ODBCJiLuJi& r) {
                   // Three moves over the two rows leave the cursor past the end, where Value is
                   // still called but gives nothing.
                   r.moveFirst();
                   r.moveNext();
                   r.moveNext();
                 },
                 u"size", 1, 1, false},
        ReadCase{"closed", [](rg_ShuJuKu_ODBCJiLuJi& r) { r.close(); }, u"size", 1, 0, false}),
    [](const auto& tc) { return std::string(tc.param.what); });

// A default-made collection holds no object, so item gives an empty field and no call reaches the
// fake.
TEST_F(FieldReads, ACollectionHoldingNothingGivesAFieldHoldingNothing) {
  const rg_ODBCShuJuKuZiDuanJiGeLei none;
  const rg_ODBCShuJuKuZiDuanLei field = none.item(u"size");
  EXPECT_TRUE(field.empty());
  EXPECT_TRUE(field.value().isEmpty());
  EXPECT_TRUE(ado_.calls.empty());
}

TEST_F(FieldReads, FieldsCompareByComIdentity) {
  ASSERT_EQ(rs_.moveFirst(), 1);
  const rg_ODBCShuJuKuZiDuanJiGeLei collection = rs_.fields();
  ASSERT_FALSE(collection.empty());

  // Fresh Field objects per Item call: unequal even for the same name.
  EXPECT_FALSE(collection.item(u"size").equals(collection.item(u"size")));

  // From here the fake hands back one Field object for a given name, so identity equality can
  // hold.
  ado_.sameFieldObject = true;
  const rg_ODBCShuJuKuZiDuanLei a = collection.item(u"size");
  const rg_ODBCShuJuKuZiDuanLei b = collection.item(u"size");
  const rg_ODBCShuJuKuZiDuanLei other = collection.item(u"name");
  EXPECT_TRUE(a.equals(b));
  EXPECT_FALSE(a.equals(other));
  // Two empty fields count as equal; an empty field and a set one do not.
  EXPECT_TRUE(rg_ODBCShuJuKuZiDuanLei().equals(rg_ODBCShuJuKuZiDuanLei()));
  EXPECT_FALSE(a.equals(rg_ODBCShuJuKuZiDuanLei()));

  // Same object, other class: not equal.
  const ComRef plain(a.get());
  EXPECT_FALSE(a.equals(plain));
  EXPECT_FALSE(a.equals(rg_ODBCShuJuKuZiDuanJiGeLei(plain)));

  const auto copy = a.clone();
  EXPECT_TRUE(a.equals(*copy));
  rg_ODBCShuJuKuZiDuanLei target;
  // Assigning from a collection returns 0 and leaves target empty; assigning from a field returns
  // 1 and makes target equal to it.
  EXPECT_EQ(target.assignFrom(collection), 0);
  EXPECT_TRUE(target.empty());
  EXPECT_EQ(target.assignFrom(other), 1);
  EXPECT_TRUE(target.equals(other));
}

// Both classes must report their own names and be kinds of ComRef and ObjectBase, while a field is
// not a kind of collection.
TEST(FieldClasses, NamesAndKinds) {
  const rg_ODBCShuJuKuZiDuanJiGeLei collection;
  const rg_ODBCShuJuKuZiDuanLei field;
  EXPECT_STREQ(collection.classInfo().name, "rg_ODBCShuJuKu_com::rg_ODBCShuJuKuZiDuanJiGeLei");
  EXPECT_STREQ(field.classInfo().name, "rg_ODBCShuJuKu_com::rg_ODBCShuJuKuZiDuanLei");
  for (const ObjectBase* o :
       {static_cast<const ObjectBase*>(&collection), static_cast<const ObjectBase*>(&field)}) {
    EXPECT_TRUE(o->isKindOf(ComRef::kClassInfo));
    EXPECT_TRUE(o->isKindOf(ObjectBase::kClassInfo));
  }
  EXPECT_FALSE(field.isKindOf(rg_ODBCShuJuKuZiDuanJiGeLei::kClassInfo));
  // create() must make a new object of the class it is called on.
  EXPECT_EQ(&collection.create()->classInfo(), &rg_ODBCShuJuKuZiDuanJiGeLei::kClassInfo);
}

}  // namespace
