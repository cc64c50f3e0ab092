#include "core/com_ref.h"

#include <utility>

namespace {

// The object's identity: its IUnknown, with a reference the caller releases.
IUnknown* identityOf(IDispatch* p) {
  void* unknown = nullptr;
  if (FAILED(p->QueryInterface(IID_IUnknown, &unknown))) return nullptr;
  return static_cast<IUnknown*>(unknown);
}

class UnknownRef {
 public:
  explicit UnknownRef(IUnknown* p) : p_(p) {}
  ~UnknownRef() {
    if (p_ != nullptr) p_->Release();
  }
  UnknownRef(const UnknownRef&) = delete;
  UnknownRef& operator=(const UnknownRef&) = delete;
  IUnknown* get() const { return p_; }

 private:
  IUnknown* p_;
};

}  // namespace

const ClassInfo ComRef::kClassInfo{"ComRef", &ObjectBase::kClassInfo};

ComRef::ComRef(IDispatch* p, bool adopt) : p_(p) {
  if (p_ != nullptr && !adopt) p_->AddRef();
}

ComRef::ComRef(const ComRef& other) : Object(other), p_(other.p_) {
  if (p_ != nullptr) p_->AddRef();
}

ComRef& ComRef::operator=(const ComRef& other) {
  // AddRef before Release, so assigning an object to itself keeps it alive.
  if (other.p_ != nullptr) other.p_->AddRef();
  IDispatch* old = p_;
  p_ = other.p_;
  ObjectBase::operator=(other);
  if (old != nullptr) old->Release();
  return *this;
}

ComRef::ComRef(ComRef&& other) noexcept : Object(other), p_(other.p_) { other.p_ = nullptr; }

ComRef& ComRef::operator=(ComRef&& other) noexcept {
  if (this != &other) {
    IDispatch* old = p_;
    p_ = std::exchange(other.p_, nullptr);
    ObjectBase::operator=(other);
    if (old != nullptr) old->Release();
  }
  return *this;
}

ComRef::~ComRef() { clear(); }

void ComRef::clear() {
  IDispatch* old = std::exchange(p_, nullptr);
  if (old != nullptr) old->Release();
}

IDispatch* ComRef::detach() { return std::exchange(p_, nullptr); }

void ComRef::attach(IDispatch* p) {
  IDispatch* old = std::exchange(p_, p);
  if (old != nullptr) old->Release();
}

bool ComRef::equals(const ObjectBase& other) const {
  const auto* o = dynamic_cast<const ComRef*>(&other);
  if (o == nullptr || !baseEquals(other)) return false;
  if (p_ == o->p_) return true;
  if (p_ == nullptr || o->p_ == nullptr) return false;
  UnknownRef mine(identityOf(p_));
  UnknownRef theirs(identityOf(o->p_));
  return mine.get() != nullptr && mine.get() == theirs.get();
}

int32_t ComRef::assignFrom(const ObjectBase& other) {
  const auto* o = dynamic_cast<const ComRef*>(&other);
  if (o == nullptr) return 0;
  *this = *o;
  return 1;
}
