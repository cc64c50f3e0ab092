#pragma once
// A scripted automation object for the automation tests: a few named members,
// each answering a set HRESULT and result, and every invocation recorded as
// the object saw it (after Invoke's own unpacking).
#include <map>
#include <utility>
#include <vector>

#include "odbc_db/automation/dispatch_object.h"
#include "odbc_db/automation/field_value.h"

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
  std::map<DISPID, std::pair<HRESULT, FieldValue>> script_;
};
