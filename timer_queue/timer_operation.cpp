/*
 * Wraps one periodic event of the platform timer service. start registers onServiceTick with this
 * object as its context, and the service then calls raiseTick once per period, which raises tick.
 * timerId is the state shared with the service's thread, and stop and the destructor both clear
 * it.
 */
#include "timer_queue/timer_operation.h"

#include "platform/mm_timer.h"

namespace {

void onServiceTick(void* context) { static_cast<rg_class_ShiZhongCaoZuo*>(context)->raiseTick(); }

}  // namespace

const ClassInfo rg_class_ShiZhongCaoZuo::kClassInfo{"rg_class_ShiZhongCaoZuo",
                                                    &ObjectBase::kClassInfo};

rg_class_ShiZhongCaoZuo::~rg_class_ShiZhongCaoZuo() {
  // The id is read before stop because stop zeroes it, and the wait below still needs to know
  // which event to drain.
  const uint32_t id = timerId.load();
  stop();
  // A tick that the service had already begun to deliver must not reach
  // this object once its memory is gone.
  if (id != 0) platform::timerWaitIdle(id);
  tick.dropLink();
}

int32_t rg_class_ShiZhongCaoZuo::start(uint32_t periodMs) {
  if (periodMs == 0 || timerId.load() != 0) return 0;
  const uint32_t id = platform::timerStart(periodMs, &onServiceTick, this);
  if (id == 0) return 0;
  timerId.store(id);
  return 1;
}

void rg_class_ShiZhongCaoZuo::stop() {
  // The exchange lets only one caller see the live id, so the event is killed only once.
  const uint32_t id = timerId.exchange(0);
  if (id != 0) platform::timerKill(id);
}

void rg_class_ShiZhongCaoZuo::raiseTick() { tick.raise(this); }

bool rg_class_ShiZhongCaoZuo::equals(const ObjectBase& other) const {
  const auto* o = dynamic_cast<const rg_class_ShiZhongCaoZuo*>(&other);
  return o != nullptr && baseEquals(other) && timerId.load() == o->timerId.load();
}

int32_t rg_class_ShiZhongCaoZuo::assignFrom(const ObjectBase& other) {
  if (dynamic_cast<const rg_class_ShiZhongCaoZuo*>(&other) == nullptr) return 0;
  copyBaseState(other);
  return 1;
}
