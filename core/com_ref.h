#pragma once
// COM object reference: holds one automation interface pointer (IDispatch) or
// none, as an object of the common base. Copying adds a reference,
// destruction releases one (the ComPtr it holds counts them).
#include "core/com_ptr.h"
#include "core/object.h"
#include "core/oleauto.h"

class ComRef : public Object<ComRef> {
 public:
  static const ClassInfo kClassInfo;

  ComRef() = default;
  // Takes a reference of its own on `p` (AddRef) unless `adopt` is true.
  explicit ComRef(IDispatch* p, bool adopt = false)
      : p_(adopt ? ComPtr<IDispatch>::adopt(p) : ComPtr<IDispatch>(p)) {}

  IDispatch* get() const { return p_.get(); }
  bool empty() const { return !p_; }
  void clear() { p_.reset(); }  // releases and becomes empty
  // Hands the interface (and its reference) to the caller and becomes empty.
  IDispatch* detach() { return p_.detach(); }
  // Replaces the held pointer with `p`, taking over its reference.
  void attach(IDispatch* p) { p_.attach(p); }

  // Common object operations of its own; reset releases the interface.
  bool equals(const ObjectBase& other) const override;  // same COM identity (IUnknown)
  int32_t assignFrom(const ObjectBase& other) override;

 private:
  ComPtr<IDispatch> p_;
};
