// BSTR and VARIANT lifetime: what is duplicated, what is shared, what is
// released. The same tests run against the system's oleaut32 on Windows.
#include <gtest/gtest.h>

#include <cstring>

#include "core/oleauto.h"
#include "tests/odbc_db/automation_fake_object.h"
#include "tests/odbc_db/automation_values.h"

namespace {

const OLECHAR* chars(const char16_t* s) { return reinterpret_cast<const OLECHAR*>(s); }

// Length from SysStringLen, not a NUL search, so embedded NULs stay in the text.
Text textOf(BSTR b) { return Text(ole::units(b), SysStringLen(b)); }

TEST(Bstr, KeepsItsLengthAndEmbeddedNuls) {
  // The explicit length 5 keeps the NUL at index 2 inside the string.
  BSTR b = SysAllocStringLen(chars(u"ab\0cd"), 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 5u);
  EXPECT_EQ(textOf(b), Text(u"ab\0cd", 5));
  EXPECT_EQ(b[5], 0);  // still NUL-terminated
  SysFreeString(b);

  BSTR c = SysAllocString(chars(u"xyz"));
  EXPECT_EQ(SysStringLen(c), 3u);
  SysFreeString(c);

  // Null is accepted: it gives no string, its length reads 0, and freeing it does nothing.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, AllocBstrAndTextUpToNul) {
  ole::Bstr empty(u"");
  ASSERT_NE(empty.get(), nullptr);  // an empty text is still a string
  EXPECT_EQ(SysStringLen(empty.get()), 0u);

  // All nine units are kept, NUL included; textUpToNul stops at the first NUL, giving name, and
  // answers empty text for null.
  ole::Bstr withNul(TextView(u"name\0rest", 9));
  EXPECT_EQ(SysStringLen(withNul.get()), 9u);
  EXPECT_EQ(ole::textUpToNul(withNul.get()), u"name");
  EXPECT_EQ(ole::textUpToNul(nullptr), u"");
}

TEST(Variant, CopyDuplicatesStringsAndTakesItsOwnReferences) {
  FieldValue text = FieldValue::text(u"abc");
  FieldValue copy(text);
  EXPECT_EQ(copy.type(), VT_BSTR);
  EXPECT_NE(copy.get().bstrVal, text.get().bstrVal);
  text = FieldValue();  // the original string is gone; the copy's stays
  EXPECT_EQ(textOf(copy.get().bstrVal), u"abc");

  FakeObject* o = FakeObject::create();
  {
    FieldValue object;
    VARIANT* v = object.put();
    // Setting vt and pdispVal by hand takes no reference, so the AddRef below is the one this
    // FieldValue owns.
    v->vt = VT_DISPATCH;
    v->pdispVal = o;
    o->AddRef();
    EXPECT_EQ(o->referenceCount(), 2u);
    FieldValue second(object);
    EXPECT_EQ(o->referenceCount(), 3u);
    second.clear();
    EXPECT_EQ(o->referenceCount(), 2u);
    // A move takes no reference, so the count stays 2; at the block's end it drops only to 1, so
    // the moved-from value held none.
    FieldValue moved(std::move(object));
    EXPECT_EQ(o->referenceCount(), 2u);
  }
  EXPECT_EQ(o->referenceCount(), 1u);
  o->Release();
}

TEST(Variant, CopyIndReadsThroughReferences) {
  int32_t number = -5;
  BSTR string = SysAllocString(chars(u"held"));
  FieldValue inner = FieldValue::text(u"inside");
  // A bitwise copy sharing inner's string; inner still owns it, so this VARIANT is never cleared.
  VARIANT innerVariant = inner.get();

  // copyResolved follows the reference and stores the value itself, so the type comes back plain
  // VT_I4.
  FieldValue n = FieldValue::copyResolved(values::byref(VT_I4, &number).get());
  EXPECT_EQ(n.type(), VT_I4);
  EXPECT_EQ(n.get().lVal, -5);

  FieldValue s = FieldValue::copyResolved(values::byref(VT_BSTR, &string).get());
  ASSERT_EQ(s.type(), VT_BSTR);
  EXPECT_NE(s.get().bstrVal, string);  // a string of its own
  EXPECT_EQ(textOf(s.get().bstrVal), u"held");

  FieldValue v = FieldValue::copyResolved(values::byref(VT_VARIANT, &innerVariant).get());
  ASSERT_EQ(v.type(), VT_BSTR);
  EXPECT_EQ(textOf(v.get().bstrVal), u"inside");

  // In place, as the conversions use it.
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_I4;
  ref.byref = &number;
  // Source and destination may be one variant: the reference is replaced in place by the value it
  // points at.
  ASSERT_EQ(VariantCopyInd(&ref, &ref), S_OK);
  EXPECT_EQ(ref.vt, VT_I4);
  EXPECT_EQ(ref.lVal, -5);
  // The byref variants only pointed at string, so the test frees it itself.
  SysFreeString(string);
}

TEST(Variant, PlainCopyOfAReferenceStaysAReference) {
  int32_t number = 9;
  FieldValue ref = values::byref(VT_I4, &number);
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is checked
  FieldValue copy(ref);
  // Same tag and same pointer: nothing is read through it, so number must outlive the copy.
  EXPECT_EQ(copy.type(), VT_BYREF | VT_I4);
  EXPECT_EQ(copy.get().byref, &number);
}

TEST(Variant, ArraysAreCopiedElementByElement) {
  FieldValue bytes = values::bytes(3);
  std::memcpy(bytes.get().parray->pvData, "\x01\x02\x03", 3);
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is checked
  FieldValue byteCopy(bytes);
  // A new array with the same length and bytes: the copy is deep.
  ASSERT_NE(byteCopy.get().parray, bytes.get().parray);
  EXPECT_EQ(byteCopy.get().parray->rgsabound[0].cElements, 3u);
  EXPECT_EQ(std::memcmp(byteCopy.get().parray->pvData, "\x01\x02\x03", 3), 0);

  FieldValue strings;
  {
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_NE(a, nullptr);
    // Element 1 stays null, and the copy must keep it null.
    static_cast<BSTR*>(a->pvData)[0] = SysAllocString(chars(u"one"));
    VARIANT* v = strings.put();
    v->parray = a;
    v->vt = VT_ARRAY | VT_BSTR;
  }
  FieldValue stringCopy(strings);
  BSTR original = static_cast<BSTR*>(strings.get().parray->pvData)[0];
  BSTR copied = static_cast<BSTR*>(stringCopy.get().parray->pvData)[0];
  EXPECT_NE(copied, original);
  EXPECT_EQ(textOf(copied), u"one");
  EXPECT_EQ(static_cast<BSTR*>(stringCopy.get().parray->pvData)[1], nullptr);

  FakeObject* o = FakeObject::create();
  {
    SAFEARRAY* a = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
    ASSERT_NE(a, nullptr);
    static_cast<IDispatch**>(a->pvData)[0] = o;
    o->AddRef();
    FieldValue objects;
    VARIANT* v = objects.put();
    v->parray = a;
    v->vt = VT_ARRAY | VT_DISPATCH;
    FieldValue objectCopy(objects);
    // The creator, the original array and the copied array each hold one reference.
    EXPECT_EQ(o->referenceCount(), 3u);
  }
  // Both arrays went with their variants at the block's end, each releasing its element.
  EXPECT_EQ(o->referenceCount(), 1u);
  o->Release();
}

TEST(Variant, ClearRefusesAnUnknownTypeTag) {
  VARIANT v;
  VariantInit(&v);
  // A tag no variant type uses; VariantClear refuses it, and the variant is reset afterwards.
  v.vt = 0x0FFF;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  VariantInit(&v);
}

}  // namespace
