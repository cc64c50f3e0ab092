#pragma once
// A scripted automation object for the automation tests: a few named members,
// each answering a set HRESULT and result, or raising an exception with its
// EXCEPINFO filled, and every invocation recorded as the object saw it (after
// Invoke's own unpacking).
#include <map>
#include <utility>
#include <vector>

#include "odbc_db/automation/dispatch_object.h"
#include "odbc_db/automation/field_value.h"
#include "platform/text.h"

class FakeObject final : public DispatchObject {
 public:
  static constexpr DISPID kOpen = 1;
  static constexpr DISPID kCursorLocation = 2;
  static constexpr DISPID kFields = 3;
  static constexpr DISPID kItem = 4;
  static constexpr DISPID kNextRecordset = 5;

  struct Call {
    DISPID id;
    WORD flags;
    std::vector<VARTYPE> types;      // each argument's type tag as handed over
    std::vector<FieldValue> values;  // copies of the arguments, references resolved
  };

  // One reference, the caller's.
  static FakeObject* create() { return new FakeObject; }
  static int live() { return live_; }

  // What the member answers from now on: its HRESULT and, on success, its result.
  void script(DISPID id, HRESULT hr, FieldValue result = FieldValue()) {
    script_[id] = {hr, std::move(result)};
    exceptions_.erase(id);
  }
  // The member raises: DISP_E_EXCEPTION, with an EXCEPINFO holding `code`
  // and the texts (and a help file name, which nobody reads but must be freed).
  void raise(DISPID id, SCODE code, Text source, Text description) {
    script_[id] = {DISP_E_EXCEPTION, FieldValue()};
    exceptions_[id] = {code, std::move(source), std::move(description)};
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argErr) override {
    const HRESULT hr =
        DispatchObject::Invoke(id, riid, lcid, flags, params, result, nullptr, argErr);
    const auto it = exceptions_.find(id);
    if (hr == DISP_E_EXCEPTION && exception != nullptr && it != exceptions_.end()) {
      *exception = EXCEPINFO{};
      exception->scode = it->second.code;
      exception->bstrSource = ole::allocBstr(it->second.source);
      exception->bstrDescription = ole::allocBstr(it->second.description);
      exception->bstrHelpFile = ole::allocBstr(u"help.chm");
    }
    return hr;
  }

  std::vector<Call> calls;

 protected:
  ~FakeObject() override { --live_; }

  std::span<const Member> members() const override {
    static const Member kMembers[] = {
        {u"Open", kOpen}, {u"CursorLocation", kCursorLocation}, {u"Fields", kFields},
        {u"Item", kItem}, {u"NextRecordset", kNextRecordset},   {u"Value", DISPID_VALUE}};
    return kMembers;
  }

  HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override {
    Call c{id, flags, {}, {}};
    for (const VARIANT* a : args) {
      c.types.push_back(a->vt);
      c.values.push_back(FieldValue::copyResolved(*a));
    }
    calls.push_back(std::move(c));
    const auto it = script_.find(id);
    if (it == script_.end()) return S_OK;
    if (SUCCEEDED(it->second.first) && result != nullptr) {
      VariantCopy(result, const_cast<VARIANT*>(&it->second.second.get()));
    }
    return it->second.first;
  }

 private:
  FakeObject() { ++live_; }
  static inline int live_ = 0;
  struct Exception {
    SCODE code;
    Text source;
    Text description;
  };
  std::map<DISPID, std::pair<HRESULT, FieldValue>> script_;
  std::map<DISPID, Exception> exceptions_;
};
