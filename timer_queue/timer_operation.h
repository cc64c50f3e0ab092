#pragma once
// rg_class_ShiZhongCaoZuo: one periodic event of the multimedia timer service,
// turned into a raise of `tick` per period.
#include <atomic>
#include <cstdint>

#include "core/events.h"
#include "core/object.h"

class rg_class_ShiZhongCaoZuo : public Object<rg_class_ShiZhongCaoZuo> {
 public:
  static const ClassInfo kClassInfo;

  rg_class_ShiZhongCaoZuo() = default;
  ~rg_class_ShiZhongCaoZuo() override;
  rg_class_ShiZhongCaoZuo(const rg_class_ShiZhongCaoZuo&) = delete;
  rg_class_ShiZhongCaoZuo& operator=(const rg_class_ShiZhongCaoZuo&) = delete;

  // Starts a periodic event of `periodMs` milliseconds; ticks of one timer
  // operation arrive one after another. Answers 0 when already running, for a
  // period of 0, or when the service refuses.
  int32_t start(uint32_t periodMs);
  // Kills the running event (never id 0) and sets timerId to 0. Does not wait
  // for a tick in progress.
  void stop();
  // Called by the timer service once per period: raises `tick` with this
  // object as the sender.
  virtual void raiseTick();

  // timerId and tick are never assigned, so a clone is idle and unbound.
  bool equals(const ObjectBase& other) const override;
  int32_t assignFrom(const ObjectBase& other) override;

  // Members in declaration order. timerId is atomic so that a stop from a
  // handler's thread and one from the owner kill the event only once.
  std::atomic<uint32_t> timerId{0};
  EventBinding tick;
};
