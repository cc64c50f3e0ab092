// The ado backend against real COM: objects come from a ProgID through the
// registry, CLSIDFromProgID and CoCreateInstance, and the four automation
// operations reach them through GetIDsOfNames and Invoke.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "odbc_db/automation/automation.h"
#include "odbc_db/automation/automation_backend.h"
#include "odbc_db/automation/dispatch_object.h"

namespace {

// {6C1D9A52-3E0B-4F8B-9E51-2B7A4C0F1D11}
const CLSID kRecorderClsid = {
    0x6c1d9a52, 0x3e0b, 0x4f8b, {0x9e, 0x51, 0x2b, 0x7a, 0x4c, 0x0f, 0x1d, 0x11}};
const wchar_t kRecorderClsidText[] = L"{6C1D9A52-3E0B-4F8B-9E51-2B7A4C0F1D11}";
const wchar_t kRecorderProgId[] = L"Kestrun.TestRecorder";
// A ProgID whose CLSID has no class object anywhere.
const wchar_t kOrphanProgId[] = L"Kestrun.TestOrphan";
const wchar_t kOrphanClsidText[] = L"{6C1D9A52-3E0B-4F8B-9E51-2B7A4C0F1D12}";

// Records every call as it arrives through Invoke.
class Recorder final : public DispatchObject {
 public:
  enum : DISPID { kOpen = 1, kCursorLocation = 2, kFail = 3 };
  struct Call {
    DISPID id;
    WORD flags;
    std::vector<VARTYPE> types;
    std::vector<std::wstring> texts;  // each argument coerced to text
  };
  std::vector<Call> calls;
  LONG cursorLocation = 2;

 protected:
  std::span<const Member> members() const override {
    static const Member table[] = {
        {u"Open", kOpen}, {u"CursorLocation", kCursorLocation}, {u"Fail", kFail}};
    return table;
  }
  HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override {
    Call call{id, flags, {}, {}};
    for (const VARIANT* a : args) {
      call.types.push_back(a->vt);
      VARIANT t;
      VariantInit(&t);
      if (SUCCEEDED(VariantChangeType(&t, const_cast<VARIANT*>(a), 0, VT_BSTR)) &&
          t.bstrVal != nullptr) {
        call.texts.emplace_back(t.bstrVal, SysStringLen(t.bstrVal));
      } else {
        call.texts.emplace_back(L"?");
      }
      VariantClear(&t);
    }
    calls.push_back(call);
    switch (id) {
      case kOpen:
        return S_OK;
      case kCursorLocation:
        if (flags & DISPATCH_PROPERTYPUT) {
          if (args.size() != 1 || args[0]->vt != VT_I4) return DISP_E_TYPEMISMATCH;
          cursorLocation = args[0]->lVal;
        } else if (result != nullptr) {
          result->vt = VT_I4;
          result->lVal = cursorLocation;
        }
        return S_OK;
      default:
        return DISP_E_EXCEPTION;
    }
  }
};

// The class object that CoCreateInstance finds for kRecorderClsid. COM never
// deletes through an interface pointer, so IClassFactory's plain destructor is
// no hazard here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RecorderFactory final : public IClassFactory {
 public:
  Recorder* last = nullptr;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the test's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* r = new Recorder;
    const HRESULT hr = r->QueryInterface(riid, out);
    if (SUCCEEDED(hr)) last = r;
    r->Release();  // the creator's reference; the caller holds its own now
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
#pragma GCC diagnostic pop

void setString(HKEY root, const std::wstring& key, const wchar_t* value) {
  ASSERT_EQ(RegSetKeyValueW(root, key.c_str(), nullptr, REG_SZ, value,
                            static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS)
      << "registry key " << std::string(key.begin(), key.end());
}

// ProgID -> CLSID, as an installer writes it. Per user where the system merges
// HKCU\Software\Classes into the class root (Windows); Wine's class root is
// the machine's only, so there it goes into HKCR itself.
class Registration {
 public:
  Registration(const wchar_t* progId, const wchar_t* clsid) : progId_(progId) {
    setString(HKEY_CURRENT_USER, L"Software\\Classes\\" + progId_ + L"\\CLSID", clsid);
    CLSID probe{};
    if (FAILED(CLSIDFromProgID(progId, &probe))) {
      setString(HKEY_CLASSES_ROOT, progId_ + L"\\CLSID", clsid);
      machine_ = true;
    }
  }
  ~Registration() {
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + progId_).c_str());
    if (machine_) RegDeleteTreeW(HKEY_CLASSES_ROOT, progId_.c_str());
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  std::wstring progId_;
  bool machine_ = false;
};

class AdoBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(CoRegisterClassObject(kRecorderClsid, &factory_, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
    automation::setBackend(automation::Backend::ado);
    ASSERT_EQ(automation::backend(), automation::Backend::ado);
  }
  void TearDown() override {
    CoRevokeClassObject(cookie_);
    CoUninitialize();
  }

  RecorderFactory factory_;
  DWORD cookie_ = 0;
};

TEST_F(AdoBackend, CreatesARegisteredObjectFromItsProgId) {
  const Registration registration(kRecorderProgId, kRecorderClsidText);
  ComRef object;
  ASSERT_EQ(automation::createObject(u"Kestrun.TestRecorder", object), 1);
  ASSERT_FALSE(object.empty());
  ASSERT_NE(factory_.last, nullptr);
  // The reference is the object the class factory made, held once by `object`.
  EXPECT_EQ(object.get(), static_cast<IDispatch*>(factory_.last));
  EXPECT_EQ(factory_.last->referenceCount(), 1u);
}

TEST_F(AdoBackend, UnknownOrUnservedProgIdsAnswerZeroAndAnEmptyReference) {
  const Registration orphan(kOrphanProgId, kOrphanClsidText);
  for (const char16_t* progId : {u"Kestrun.NoSuchObject", u"Kestrun.TestOrphan", u""}) {
    ComRef object(nullptr);
    EXPECT_EQ(automation::createObject(progId, object), 0);
    EXPECT_TRUE(object.empty());
  }
}

TEST_F(AdoBackend, CallsReachTheObjectByNameInOrderWithTheirTypes) {
  const Registration registration(kRecorderProgId, kRecorderClsidText);
  ComRef object;
  ASSERT_EQ(automation::createObject(u"Kestrun.TestRecorder", object), 1);
  Recorder& r = *factory_.last;

  // Connection.Open(connection string, user, password, options); names are
  // matched without regard to case, as ADO's callers spell them freely.
  EXPECT_EQ(automation::callMethod(
                object, u"open",
                {FieldValue::text(u"driver={sql server};server=x"), FieldValue::text(u"sa"),
                 FieldValue::text(u""), FieldValue::int32(-1)}),
            1);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].id, Recorder::kOpen);
  EXPECT_EQ(r.calls[0].flags & DISPATCH_METHOD, DISPATCH_METHOD);
  EXPECT_EQ(r.calls[0].types, (std::vector<VARTYPE>{VT_BSTR, VT_BSTR, VT_BSTR, VT_I4}));
  EXPECT_EQ(r.calls[0].texts,
            (std::vector<std::wstring>{L"driver={sql server};server=x", L"sa", L"", L"-1"}));

  // Recordset.Open(statement, connection as an object, -1, -1, -1).
  ComRef other;
  ASSERT_EQ(automation::createObject(u"Kestrun.TestRecorder", other), 1);
  EXPECT_EQ(
      automation::callMethod(object, u"Open",
                             {FieldValue::text(u"select 1"), FieldValue::object(other),
                              FieldValue::int32(-1), FieldValue::int32(-1), FieldValue::int32(-1)}),
      1);
  EXPECT_EQ(r.calls.back().types,
            (std::vector<VARTYPE>{VT_BSTR, VT_DISPATCH, VT_I4, VT_I4, VT_I4}));

  // Property put, then get.
  EXPECT_EQ(automation::setProperty(object, u"CursorLocation", FieldValue::int32(3)), 1);
  EXPECT_EQ(r.calls.back().flags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(r.cursorLocation, 3);
  FieldValue value;
  EXPECT_EQ(automation::getProperty(object, u"CursorLocation", {}, value), 1);
  EXPECT_EQ(value.type(), VT_I4);
  EXPECT_EQ(value.toInteger(), 3);
}

TEST_F(AdoBackend, FailuresAnswerZero) {
  const Registration registration(kRecorderProgId, kRecorderClsidText);
  ComRef object;
  ASSERT_EQ(automation::createObject(u"Kestrun.TestRecorder", object), 1);
  Recorder& r = *factory_.last;
  EXPECT_EQ(automation::callMethod(object, u"Fail", {}), 0);  // the member raises
  EXPECT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(automation::callMethod(object, u"NoSuchMember", {}), 0);  // GetIDsOfNames refuses
  EXPECT_EQ(r.calls.size(), 1u);
  // A value of the wrong type is refused by the property.
  EXPECT_EQ(automation::setProperty(object, u"CursorLocation", FieldValue::text(u"3")), 0);
  FieldValue value = FieldValue::int32(7);
  EXPECT_EQ(automation::getProperty(object, u"NoSuchMember", {}, value), 0);
  EXPECT_TRUE(value.isEmpty());
  EXPECT_EQ(automation::callMethod(ComRef(), u"Open", {}), 0);  // no object
}

// The system's ADO, as the program creates it (Wine's cannot do more than
// this: its members can't be bound late, so the database path under Wine runs
// through the odbc backend).
TEST_F(AdoBackend, CreatesTheSystemsAdoObjects) {
  for (const char16_t* progId : {u"ADODB.Connection", u"ADODB.recordset"}) {
    ComRef object;
    EXPECT_EQ(automation::createObject(progId, object), 1);
    ASSERT_FALSE(object.empty());
    IUnknown* unknown = nullptr;
    EXPECT_EQ(object.get()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    if (unknown != nullptr) unknown->Release();
  }
}

}  // namespace
