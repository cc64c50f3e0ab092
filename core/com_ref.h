#pragma once
// COM object reference: holds one automation interface pointer (IDispatch) or
// none. Copying adds a reference, destruction releases one.
#include "core/object.h"
#include "core/oleauto.h"

class ComRef : public Object<ComRef> {
 public:
  static const ClassInfo kClassInfo;

  ComRef() = default;
  // Takes a reference of its own on `p` (AddRef) unless `adopt` is true.
  explicit ComRef(IDispatch* p, bool adopt = false);
  ComRef(const ComRef& other);
  ComRef& operator=(const ComRef& other);
  ComRef(ComRef&& other) noexcept;
  ComRef& operator=(ComRef&& other) noexcept;
  ~ComRef() override;

  IDispatch* get() const { return p_; }
  bool empty() const { return p_ == nullptr; }
  void clear();  // releases and becomes empty
  // Hands the interface (and its reference) to the caller and becomes empty.
  IDispatch* detach();
  // Replaces the held pointer with `p`, taking over its reference.
  void attach(IDispatch* p);

  // Common object operations of its own; reset releases the interface.
  bool equals(const ObjectBase& other) const override;  // same COM identity (IUnknown)
  int32_t assignFrom(const ObjectBase& other) override;

 private:
  IDispatch* p_ = nullptr;
};
