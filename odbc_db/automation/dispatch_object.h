#pragma once
// Base of the project's own automation objects: IUnknown and IDispatch over a
// table of named members. GetIDsOfNames matches names case-insensitively, as
// COM does; Invoke hands the arguments to the object in their natural
// (left-to-right) order with references resolved.
#include <atomic>
#include <span>

#include "core/oleauto.h"

// The system's IDispatch declares no destructor; these objects are only ever
// deleted by their own Release, through the virtual destructor below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class DispatchObject : public IDispatch {
 public:
  struct Member {
    const char16_t* name;
    DISPID id;
  };

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                   UINT* argErr) override;

  ULONG referenceCount() const { return refs_.load(std::memory_order_acquire); }

 protected:
  DispatchObject() = default;
  virtual ~DispatchObject() = default;
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  virtual std::span<const Member> members() const = 0;
  // `args` in natural order; `result` may be null. Property puts arrive with
  // flags DISPATCH_PROPERTYPUT and the value as the last argument.
  virtual HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                               VARIANT* result) = 0;

 private:
  std::atomic<ULONG> refs_{1};  // the creator's reference
};
#pragma GCC diagnostic pop
