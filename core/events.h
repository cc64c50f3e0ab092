#pragma once
// Events: an EventBinding per event of an object, raised through the
// reference-counted EventTargetLink of the object that bound the handler.
#include <atomic>
#include <cstdint>

#include "platform/critical_section.h"
#include "platform/gate.h"
#include "platform/lock_word.h"

class ObjectBase;

// handler(target, sender, parameter); the result is ignored.
using EventHandler = int32_t (*)(ObjectBase* target, ObjectBase* sender, int32_t parameter);

class EventTargetLink {
 public:
  // A new link with reference count 1 (the owner's) and the given target.
  // Memory that can't be had ends the process with exit code -1.
  static EventTargetLink* create(ObjectBase* target);

  void addRef();
  void release();  // frees the link with its last reference

  // The first step of the owner's destruction: waits for every dispatch in
  // progress, keeps the gate for good, clears the target, drops the owner's reference.
  void close();

  // Steps 3 to 5 of a raise: answers false when the raise is skipped.
  bool beginDispatch();
  void endDispatch();
  ObjectBase* target() const { return target_.load(std::memory_order_acquire); }

  int32_t referenceCount() const { return refs_.load(std::memory_order_acquire); }
  int32_t dispatchesInProgress();

  EventTargetLink(const EventTargetLink&) = delete;
  EventTargetLink& operator=(const EventTargetLink&) = delete;

 private:
  explicit EventTargetLink(ObjectBase* target);
  ~EventTargetLink() = default;

  std::atomic<int32_t> refs_{1};
  int32_t dispatches_ = 0;
  platform::CriticalSection countLock_;
  platform::Gate gate_;
  std::atomic<ObjectBase*> target_;
};

// The owner's reference on its own link, closed first in the owner's destructor.
class SelfLink {
 public:
  explicit SelfLink(ObjectBase* owner) : link_(EventTargetLink::create(owner)) {}
  ~SelfLink() { close(); }
  SelfLink(const SelfLink&) = delete;
  SelfLink& operator=(const SelfLink&) = delete;

  EventTargetLink* get() const { return link_; }
  void close() {
    if (link_ != nullptr) {
      link_->close();
      link_ = nullptr;
    }
  }

 private:
  EventTargetLink* link_;
};

class EventBinding {
 public:
  EventBinding() = default;
  ~EventBinding() { dropLink(); }
  EventBinding(const EventBinding&) = delete;
  EventBinding& operator=(const EventBinding&) = delete;

  // Stores handler and parameter; takes a reference on a new link and drops
  // the one on the old link (after the lock word is released).
  void bind(EventHandler handler, EventTargetLink* link, int32_t parameter);
  // Calls handler(target, sender, parameter) unless unbound or the link is closed.
  void raise(ObjectBase* sender);
  // Drops the reference on the held link (the destruction step).
  void dropLink();

  bool bound() const;
  EventTargetLink* link() const;
  int32_t parameter() const;

 private:
  mutable platform::LockWord lock_;
  EventHandler handler_ = nullptr;
  EventTargetLink* link_ = nullptr;
  int32_t parameter_ = 0;
};
