#include "core/events.h"

#include <cstdlib>
#include <new>

#include "platform/fatal.h"

namespace {

// One reference on a link, dropped on every path that leaves the scope.
class LinkReference {
 public:
  explicit LinkReference(EventTargetLink* link) : link_(link) {}
  ~LinkReference() {
    if (link_ != nullptr) link_->release();
  }
  LinkReference(const LinkReference&) = delete;
  LinkReference& operator=(const LinkReference&) = delete;

 private:
  EventTargetLink* link_;
};

// One dispatch in progress on a link (raising, steps 3 and 5).
class Dispatch {
 public:
  explicit Dispatch(EventTargetLink& link) : link_(link), entered_(link.beginDispatch()) {}
  ~Dispatch() {
    if (entered_) link_.endDispatch();
  }
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;
  bool entered() const { return entered_; }

 private:
  EventTargetLink& link_;
  bool entered_;
};

}  // namespace

// ---- EventTargetLink ----

EventTargetLink::EventTargetLink(ObjectBase* target) : target_(target) {}

EventTargetLink* EventTargetLink::create(ObjectBase* target) {
  void* memory = platform::allocateOrExit(sizeof(EventTargetLink));
  return new (memory) EventTargetLink(target);
}

void EventTargetLink::addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }

void EventTargetLink::release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    this->~EventTargetLink();
    std::free(this);
  }
}

void EventTargetLink::close() {
  // The gate is held while any dispatch is in progress; taking it waits for
  // them all, and keeping it turns away every later raise at step 3.
  gate_.enter();
  target_.store(nullptr, std::memory_order_release);
  release();
}

bool EventTargetLink::beginDispatch() {
  platform::CriticalSectionLock hold(countLock_);
  if (dispatches_ == 0 && !gate_.tryEnter()) return false;  // being closed
  ++dispatches_;
  return true;
}

void EventTargetLink::endDispatch() {
  platform::CriticalSectionLock hold(countLock_);
  // The last dispatch may end on another thread than the first: hence a gate.
  if (--dispatches_ == 0) gate_.leave();
}

int32_t EventTargetLink::dispatchesInProgress() {
  platform::CriticalSectionLock hold(countLock_);
  return dispatches_;
}

// ---- EventBinding ----

void EventBinding::bind(EventHandler handler, EventTargetLink* link, int32_t parameter) {
  EventTargetLink* old = nullptr;
  {
    platform::LockWordGuard hold(lock_);
    handler_ = handler;
    parameter_ = parameter;
    if (link != link_) {
      if (link != nullptr) link->addRef();
      old = link_;
      link_ = link;
    }
  }
  // Dropped outside the lock word: it may free the old link.
  LinkReference dropOld(old);
}

void EventBinding::raise(ObjectBase* sender) {
  EventHandler handler;
  int32_t parameter;
  EventTargetLink* link;
  {
    platform::LockWordGuard hold(lock_);
    handler = handler_;
    parameter = parameter_;
    link = link_;
    if (link != nullptr) link->addRef();
  }
  if (link == nullptr) return;
  LinkReference reference(link);
  Dispatch dispatch(*link);
  if (!dispatch.entered()) return;
  ObjectBase* target = link->target();
  if (target != nullptr && handler != nullptr) handler(target, sender, parameter);
}

void EventBinding::dropLink() {
  EventTargetLink* old;
  {
    platform::LockWordGuard hold(lock_);
    old = link_;
    link_ = nullptr;
  }
  LinkReference drop(old);
}

bool EventBinding::bound() const {
  platform::LockWordGuard hold(lock_);
  return handler_ != nullptr;
}

EventTargetLink* EventBinding::link() const {
  platform::LockWordGuard hold(lock_);
  return link_;
}

int32_t EventBinding::parameter() const {
  platform::LockWordGuard hold(lock_);
  return parameter_;
}
