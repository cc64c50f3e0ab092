#pragma once
// rg_XianCheng_XianChengShiZhong: a periodic timer whose handler, bound to
// `timerFired`, runs on a fresh worker thread for every tick. A tick ends only
// after its handler run, so the runs of one timer never overlap.
#include <cstdint>

#include "core/events.h"
#include "core/object.h"
#include "platform/text.h"
#include "timer_queue/timer_operation.h"

class rg_XianCheng_XianChengShiZhong : public Object<rg_XianCheng_XianChengShiZhong> {
 public:
  static const ClassInfo kClassInfo;

  rg_XianCheng_XianChengShiZhong();
  // Closes selfLink first, which waits for a tick in progress and its handler.
  ~rg_XianCheng_XianChengShiZhong() override = default;
  rg_XianCheng_XianChengShiZhong(const rg_XianCheng_XianChengShiZhong&) = delete;
  rg_XianCheng_XianChengShiZhong& operator=(const rg_XianCheng_XianChengShiZhong&) = delete;

  // Starts the clock with a period of `periodMs`; runState becomes 1. Answers
  // 0 (and changes nothing) when already running or the clock can't start.
  int32_t start(uint32_t periodMs);
  // runState 0, then the clock stops. Does not wait for a tick in progress.
  void stop();

  // Only the base state, tagText and runState are assigned: a clone's clock
  // is idle and its timerFired unbound.
  bool equals(const ObjectBase& other) const override { return this == &other; }
  int32_t assignFrom(const ObjectBase& other) override;
  void load(ByteStream& in) override;
  void save(ByteStream& out) const override;

  // Members in declaration order; destroyed in reverse, which is the order
  // the timer's destruction needs: selfLink closed, timerFired's link
  // dropped, clock stopped, tagText freed.
  Text tagText;
  int32_t runState = 0;
  rg_class_ShiZhongCaoZuo clock;
  EventBinding timerFired;
  SelfLink selfLink{this};

 private:
  static int32_t onClockTick(ObjectBase* target, ObjectBase* sender, int32_t parameter);
  static int32_t onWorkerRun(ObjectBase* target, ObjectBase* sender, int32_t parameter);
};
