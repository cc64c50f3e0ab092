#pragma once
// A fake automation object that counts its references and never frees itself
// (it lives on the test's stack). QueryInterface for IUnknown answers the
// object's identity, which a second interface of the same object shares.
#include <atomic>

#include "core/oleauto.h"

// The system's IDispatch declares no destructor; nothing deletes this fake
// through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class CountingDispatch : public IDispatch {
 public:
  explicit CountingDispatch(CountingDispatch* identity = nullptr)
      : identity_(identity != nullptr ? identity : this) {}
  virtual ~CountingDispatch() = default;
  CountingDispatch(const CountingDispatch&) = delete;
  CountingDispatch& operator=(const CountingDispatch&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (IsEqualIID(riid, IID_IUnknown)) {
      identity_->AddRef();
      *object = static_cast<IUnknown*>(identity_);
      return S_OK;
    }
    if (IsEqualIID(riid, IID_IDispatch)) {
      AddRef();
      *object = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    ++releases_;
    return static_cast<ULONG>(--refs_);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // The creator's reference is the first one.
  int refs() const { return refs_.load(); }
  int releases() const { return releases_.load(); }

 private:
  CountingDispatch* identity_;
  std::atomic<int> refs_{1};
  std::atomic<int> releases_{0};
};
#pragma GCC diagnostic pop
