#include "timer_queue/thread_timer.h"

#include "timer_queue/worker_thread.h"

const ClassInfo rg_XianCheng_XianChengShiZhong::kClassInfo{"rg_XianCheng_XianChengShiZhong",
                                                           &ObjectBase::kClassInfo};

rg_XianCheng_XianChengShiZhong::rg_XianCheng_XianChengShiZhong() {
  clock.tick.bind(&onClockTick, selfLink.get(), 0);
}

int32_t rg_XianCheng_XianChengShiZhong::start(uint32_t periodMs) {
  if (clock.timerId.load() != 0) return 0;
  // Set before the first tick can run: a handler may stop the timer at once.
  const int32_t before = runState;
  runState = 1;
  if (clock.start(periodMs) == 0) {
    runState = before;
    return 0;
  }
  return 1;
}

void rg_XianCheng_XianChengShiZhong::stop() {
  runState = 0;
  clock.stop();
}

// On the timer service's thread, as a dispatch in progress on selfLink.
int32_t rg_XianCheng_XianChengShiZhong::onClockTick(ObjectBase* target, ObjectBase*, int32_t) {
  auto* self = static_cast<rg_XianCheng_XianChengShiZhong*>(target);
  WorkerThread worker;
  worker.run.bind(&onWorkerRun, self->selfLink.get(), 0);
  // A thread that can't be created skips this tick; otherwise the tick ends
  // only when the worker has (joined instead of polled).
  if (worker.start()) worker.join();
  return 0;
}

// On the worker thread, as a further dispatch in progress on selfLink.
int32_t rg_XianCheng_XianChengShiZhong::onWorkerRun(ObjectBase* target, ObjectBase*, int32_t) {
  auto* self = static_cast<rg_XianCheng_XianChengShiZhong*>(target);
  self->timerFired.raise(self);
  return 0;
}

int32_t rg_XianCheng_XianChengShiZhong::assignFrom(const ObjectBase& other) {
  const auto* o = dynamic_cast<const rg_XianCheng_XianChengShiZhong*>(&other);
  if (o == nullptr) return 0;
  copyBaseState(other);
  tagText = o->tagText;
  runState = o->runState;
  return 1;
}

void rg_XianCheng_XianChengShiZhong::load(ByteStream& in) {
  clock.load(in);
  in.readText(tagText);
  in.readInt32(runState);
}

void rg_XianCheng_XianChengShiZhong::save(ByteStream& out) const {
  clock.save(out);
  out.writeText(tagText);
  out.writeInt32(runState);
}
