// On Windows an object may leave its exception's texts to a function that the
// caller runs (EXCEPINFO's pfnDeferredFillIn); the automation layer runs it
// before it reads them.
#include <gtest/gtest.h>

#include <span>

#include "odbc_db/automation/automation.h"
#include "odbc_db/automation/dispatch_object.h"

namespace {

// Writes the code and both texts into the EXCEPINFO it is handed. They can only be seen after
// someone runs it.
HRESULT STDAPICALLTYPE fillInLater(EXCEPINFO* e) {
  e->scode = E_FAIL;
  e->bstrSource = SysAllocString(L"ADODB.Connection");
  e->bstrDescription = SysAllocString(L"filled in on demand");
  return S_OK;
}

// Its Invoke withholds the EXCEPINFO from the base class. On DISP_E_EXCEPTION it returns a blank
// one whose only filled field is the deferred fill-in function.
class Deferring final : public DispatchObject {
 public:
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argErr) override {
    const HRESULT hr =
        DispatchObject::Invoke(id, riid, lcid, flags, params, result, nullptr, argErr);
    if (hr == DISP_E_EXCEPTION && exception != nullptr) {
      *exception = EXCEPINFO{};
      exception->pfnDeferredFillIn = fillInLater;
    }
    return hr;
  }

 protected:
  std::span<const Member> members() const override {
    static const Member table[] = {{u"Open", 1}};
    return table;
  }
  // Every call raises, so "Open" always ends in an exception.
  HRESULT invokeMember(DISPID, WORD, std::span<const VARIANT* const>, VARIANT*) override {
    return DISP_E_EXCEPTION;
  }
};

// The failed call gives 0. The code, source and description in lastError can only match if
// fillInLater ran before they were read.
TEST(AutomationExceptionWin32, ADeferredExceptionIsFilledInBeforeItIsRead) {
  const ComRef object(new Deferring, true);
  EXPECT_EQ(automation::callMethod(object, u"Open", {}), 0);
  EXPECT_EQ(automation::lastError().code, E_FAIL);
  EXPECT_EQ(automation::lastError().source, u"ADODB.Connection");
  EXPECT_EQ(automation::lastError().description, u"filled in on demand");
}

}  // namespace
