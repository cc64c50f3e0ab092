#pragma once
// The common object base of every class of the system.
#include <cstdint>
#include <memory>

#include "core/byte_stream.h"

// Class descriptor: identity by class name, with the parent for class tests.
struct ClassInfo {
  const char* name;
  const ClassInfo* parent;
};

class ObjectBase {
 public:
  static constexpr uintptr_t kNullObject = 1u << 0;      // a placeholder for "no object"
  static constexpr uintptr_t kBeingDestroyed = 1u << 1;  // destruction has begun

  ObjectBase() = default;
  ObjectBase(const ObjectBase&) = default;
  ObjectBase& operator=(const ObjectBase&) = default;
  virtual ~ObjectBase() = default;

  // Memory for an object of the base that can't be had ends the process with -1.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  static const ClassInfo kClassInfo;

  // The common object operations, in their order.
  virtual const ClassInfo& classInfo() const { return kClassInfo; }
  virtual bool equals(const ObjectBase& other) const { return baseEquals(other); }
  virtual std::unique_ptr<ObjectBase> create() const;
  virtual std::unique_ptr<ObjectBase> clone() const;
  virtual int32_t assignFrom(const ObjectBase& other);
  virtual void reset();
  // Destruction is the destructor; "destroy without freeing" is not used.
  virtual bool isKindOf(const ClassInfo& info) const;
  virtual void load(ByteStream&) {}
  virtual void save(ByteStream&) const {}

  bool isNullObject() const { return (flags_ & kNullObject) != 0; }
  void setNullObject(bool on) { flags_ = on ? (flags_ | kNullObject) : (flags_ & ~kNullObject); }
  bool beingDestroyed() const { return (flags_ & kBeingDestroyed) != 0; }
  void markBeingDestroyed() { flags_ |= kBeingDestroyed; }

  uintptr_t flags() const { return flags_; }
  uintptr_t baseWord() const { return baseWord_; }
  void setBaseWord(uintptr_t w) { baseWord_ = w; }

 protected:
  // Equality of the base state: bit 0 of the flags and the base word.
  bool baseEquals(const ObjectBase& other) const {
    return (flags_ & kNullObject) == (other.flags_ & kNullObject) && baseWord_ == other.baseWord_;
  }
  // Assignment and cloning copy both words.
  void copyBaseState(const ObjectBase& other) {
    flags_ = other.flags_;
    baseWord_ = other.baseWord_;
  }
  void resetBaseState() {
    flags_ = 0;
    baseWord_ = 0;
  }

 private:
  uintptr_t flags_ = 0;
  uintptr_t baseWord_ = 0;
};

// Class test helper: true when `wanted` is `actual` or an ancestor of it.
bool classInfoIsKindOf(const ClassInfo& actual, const ClassInfo& wanted);
