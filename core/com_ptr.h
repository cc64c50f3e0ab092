#pragma once
// A typed COM reference: one interface pointer of type T (anything with
// AddRef and Release) or none. Copying adds a reference, destruction and
// reassignment release one, moving hands the reference on. The one place
// where a held reference is counted by hand; ComRef holds its IDispatch in one.
#include <utility>

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Holds `p` with a reference of its own.
  explicit ComPtr(T* p) : p_(p) {
    if (p_ != nullptr) p_->AddRef();
  }
  // Holds `p`, taking over the reference its caller owns (from a creator or
  // a QueryInterface).
  static ComPtr adopt(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }

  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(const ComPtr& other) {
    if (this != &other) reset(other.p_);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) attach(std::exchange(other.p_, nullptr));
    return *this;
  }
  ~ComPtr() { attach(nullptr); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Holds `p` with a reference of its own; the old one is released after the
  // new one is taken, so `p` may be the pointer held now.
  void reset(T* p = nullptr) {
    if (p != nullptr) p->AddRef();
    attach(p);
  }
  // Holds `p`, taking over the caller's reference; releases the old one.
  void attach(T* p) {
    T* old = std::exchange(p_, p);
    if (old != nullptr) old->Release();
  }
  // Hands the pointer and its reference to the caller and holds none.
  T* detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};
