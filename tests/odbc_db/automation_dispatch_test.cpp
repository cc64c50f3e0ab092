// The DispatchObject base: identity, reference counting, names, and what
// Invoke hands to the object.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/odbc_db/automation_fake_object.h"
#include "tests/odbc_db/automation_values.h"

namespace {

// Releases the creator's reference at the end of a test.
struct Owned {
  // Each Owned starts a fresh object holding one reference, the creator's, which the destructor
  // gives back.
  FakeObject* p = FakeObject::create();
  ~Owned() {
    if (p != nullptr) p->Release();
  }
  FakeObject* operator->() const { return p; }
};

// An interface id the object does not answer for.
const IID kOtherInterface = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// Both queries hand back the IDispatch pointer itself and each adds a reference: one from create
// plus two makes 3. A refused query adds none.
TEST(DispatchObject, AnswersForIUnknownAndIDispatchOnly) {
  Owned o;
  void* unknown = nullptr;
  void* dispatch = nullptr;
  ASSERT_EQ(o->QueryInterface(IID_IUnknown, &unknown), S_OK);
  ASSERT_EQ(o->QueryInterface(IID_IDispatch, &dispatch), S_OK);
  EXPECT_EQ(unknown, static_cast<IDispatch*>(o.p));
  EXPECT_EQ(dispatch, static_cast<IDispatch*>(o.p));
  EXPECT_EQ(o->referenceCount(), 3u);

  // The pointer starts non-null (its own address), so the test can tell that the refusal wrote
  // null into it.
  void* other = &other;
  EXPECT_EQ(o->QueryInterface(kOtherInterface, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(o->referenceCount(), 3u);
  // These two releases balance the two successful queries, leaving only Owned's reference.
  static_cast<IUnknown*>(unknown)->Release();
  static_cast<IDispatch*>(dispatch)->Release();
}

// The count is compared against before, not 0, so the test does not depend on other FakeObjects
// alive in the process.
TEST(DispatchObject, LastReleaseDeletesTheObject) {
  const int before = FakeObject::live();
  FakeObject* o = FakeObject::create();
  EXPECT_EQ(FakeObject::live(), before + 1);
  EXPECT_EQ(o->AddRef(), 2u);
  EXPECT_EQ(o->Release(), 1u);
  EXPECT_EQ(FakeObject::live(), before + 1);
  EXPECT_EQ(o->Release(), 0u);
  EXPECT_EQ(FakeObject::live(), before);
}

// Names match regardless of case but must match whole: a prefix or a longer name fails. On failure
// the id is overwritten with DISPID_UNKNOWN, replacing the 12345 placeholder.
TEST(DispatchObject, LooksNamesUpWithoutRegardToCase) {
  struct Case {
    const char16_t* name;
    HRESULT hr;
    DISPID id;
  };
  const Case cases[] = {
      {u"Open", S_OK, FakeObject::kOpen},
      {u"OPEN", S_OK, FakeObject::kOpen},
      {u"cursorlocation", S_OK, FakeObject::kCursorLocation},
      {u"nEXTrECORDSET", S_OK, FakeObject::kNextRecordset},
      {u"Ope", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
      {u"OpenX", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
      {u"", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
  };
  Owned o;
  for (const Case& c : cases) {
    // A modifiable copy, because GetIDsOfNames takes non-const name pointers.
    std::u16string name = c.name;
    LPOLESTR names[1] = {reinterpret_cast<LPOLESTR>(name.data())};
    DISPID id = 12345;
    EXPECT_EQ(o->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c.hr)
        << std::string(name.begin(), name.end());
    EXPECT_EQ(id, c.id) << std::string(name.begin(), name.end());
  }
}

// The member must see the arguments first to last. A VT_BYREF | VT_VARIANT argument arrives as the
// VT_I4 it points to, while VT_BYREF | VT_I4 keeps its tag. The recorded values are resolved
// copies, so all three read as plain values.
TEST(DispatchObject, HandsArgumentsOverInNaturalOrderWithReferencesResolved) {
  Owned o;
  FieldValue first = FieldValue::text(u"first");
  int32_t second = 7;
  FieldValue byRef = values::byref(VT_I4, &second);
  FieldValue third = FieldValue::int32(3);
  // variantRef only points at inner, so inner must stay alive until Invoke returns.
  VARIANT inner = third.get();
  VARIANT variantRef;
  VariantInit(&variantRef);
  variantRef.vt = VT_BYREF | VT_VARIANT;
  variantRef.pvarVal = &inner;

  // DISPPARAMS holds the arguments last first.
  std::array<VARIANTARG, 3> reversed = {variantRef, byRef.get(), first.get()};
  // Three positional arguments and no named ones.
  DISPPARAMS params{reversed.data(), nullptr, 3, 0};
  ASSERT_EQ(o->Invoke(FakeObject::kOpen, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                      nullptr, nullptr, nullptr),
            S_OK);
  ASSERT_EQ(o->calls.size(), 1u);
  const FakeObject::Call& c = o->calls[0];
  EXPECT_EQ(c.flags, DISPATCH_METHOD);
  // A variant reference is unwrapped; other references are left to the member.
  EXPECT_EQ(c.types, (std::vector<VARTYPE>{VT_BSTR, VT_BYREF | VT_I4, VT_I4}));
  EXPECT_EQ(c.values[0].toText(), u"first");
  EXPECT_EQ(c.values[1].toInteger(), 7);
  EXPECT_EQ(c.values[2].toInteger(), 3);
}

// A named argument is accepted only for a property put, and only when that one name is
// DISPID_PROPERTYPUT. Every other pairing is refused with DISP_E_PARAMNOTFOUND before the member
// runs.
TEST(DispatchObject, AcceptsOnlyThePropertyPutValueAsNamedArgument) {
  struct Case {
    const char* what;
    WORD flags;
    UINT namedCount;
    DISPID named;
    HRESULT hr;
  };
  const Case cases[] = {
      {"put with its named value", DISPATCH_PROPERTYPUT, 1, DISPID_PROPERTYPUT, S_OK},
      {"put without it", DISPATCH_PROPERTYPUT, 0, 0, DISP_E_PARAMNOTFOUND},
      {"put naming another argument", DISPATCH_PROPERTYPUT, 1, 5, DISP_E_PARAMNOTFOUND},
      {"method with a named argument", DISPATCH_METHOD, 1, DISPID_PROPERTYPUT,
       DISP_E_PARAMNOTFOUND},
      {"get with a named argument", DISPATCH_PROPERTYGET, 1, 5, DISP_E_PARAMNOTFOUND},
  };
  for (const Case& c : cases) {
    // A fresh object per row, so calls holds only that row's invocation.
    Owned o;
    FieldValue value = FieldValue::int32(3);
    VARIANTARG arg = value.get();
    DISPID named = c.named;
    DISPPARAMS params{&arg, &named, 1, c.namedCount};
    EXPECT_EQ(o->Invoke(FakeObject::kCursorLocation, IID_NULL, LOCALE_USER_DEFAULT, c.flags,
                        &params, nullptr, nullptr, nullptr),
              c.hr)
        << c.what;
    if (c.hr == S_OK) {
      ASSERT_EQ(o->calls.size(), 1u);
      EXPECT_EQ(o->calls[0].flags, DISPATCH_PROPERTYPUT);
      EXPECT_EQ(o->calls[0].values.at(0).toInteger(), 3);
    } else {
      // A refused call must not reach invokeMember at all.
      EXPECT_TRUE(o->calls.empty()) << c.what;
    }
  }
}

// An unknown member id gets DISP_E_MEMBERNOTFOUND, and an interface id other than IID_NULL gets
// DISP_E_UNKNOWNINTERFACE. Neither is recorded as a call.
TEST(DispatchObject, RefusesUnknownMembersAndInterfaces) {
  Owned o;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(o->Invoke(99, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                      nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(o->Invoke(FakeObject::kOpen, kOtherInterface, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                      &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_TRUE(o->calls.empty());
}

}  // namespace
