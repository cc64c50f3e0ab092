// One service thread for every timer: ticks are delivered one after another,
// earliest due first, with the service lock released during the callback.
#include <pthread.h>
#include <time.h>

#include <new>
#include <vector>

#include "platform/mm_timer.h"
#include "platform/mutex_hold_posix.h"

namespace platform {

namespace {

// Answered for id 0, an unknown id, or a service that could not be made.
constexpr uint32_t kInvalidParam = 11;  // MMSYSERR_INVALPARAM

// Monotonic nanoseconds, the clock changed_ waits on, so dueNs values serve directly as timed-wait
// deadlines.
uint64_t nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Splits nanoseconds for pthread_cond_timedwait: 2500000000 gives 2 seconds, 500000000
// nanoseconds.
timespec toTimespec(uint64_t ns) {
  return timespec{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
}

struct Timer {
  uint32_t id;
  uint64_t periodNs;
  uint64_t dueNs;
  TimerCallback callback;
  void* context;
};

class Service {
 public:
  // changed_ runs on the monotonic clock to match nowNs; idle_ is only waited on without a
  // deadline.
  Service() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&changed_, &attr);
    pthread_condattr_destroy(&attr);
    pthread_cond_init(&idle_, nullptr);
  }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The service thread is made on the first start, under the lock; if pthread_create fails the
  // answer is 0 and a later start tries again. The first tick is due one period from now.
  uint32_t start(uint32_t periodMs, TimerCallback callback, void* context) {
    MutexHold hold(mutex_);
    if (!running_) {
      pthread_t thread;
      if (pthread_create(&thread, nullptr, &Service::threadMain, this) != 0) return 0;
      pthread_detach(thread);
      serviceThread_ = thread;
      running_ = true;
    }
    const uint32_t id = freeId();
    const uint64_t period = static_cast<uint64_t>(periodMs) * 1000000u;
    timers_.push_back(Timer{id, period, nowNs() + period, callback, context});
    // Wakes run so it rescans for the earliest due timer.
    pthread_cond_signal(&changed_);
    return id;
  }

  // Once erased, run cannot pick the timer again; a tick already under way has copied its callback
  // and context and runs to its end.
  uint32_t kill(uint32_t id) {
    MutexHold hold(mutex_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->id == id) {
        timers_.erase(it);
        pthread_cond_signal(&changed_);
        return 0;
      }
    }
    return kInvalidParam;
  }

  void waitIdle(uint32_t id) {
    MutexHold hold(mutex_);
    // From within a tick, delivering_ clears only after this callback returns, so waiting here
    // would never end.
    if (running_ && pthread_equal(pthread_self(), serviceThread_)) return;
    while (id != 0 && delivering_ == id) pthread_cond_wait(&idle_, &mutex_);
  }

 private:
  static void* threadMain(void* self) {
    static_cast<Service*>(self)->run();
    return nullptr;
  }

  // Holds the mutex except during a callback. The earliest due timer is found by a linear scan; a
  // timed wait until it falls due is cut short by start or kill, which signal changed_ so the scan
  // is redone.
  void run() {
    MutexHold hold(mutex_);
    for (;;) {
      if (timers_.empty()) {
        pthread_cond_wait(&changed_, &mutex_);
        continue;
      }
      Timer* next = &timers_.front();
      for (Timer& t : timers_) {
        if (t.dueNs < next->dueNs) next = &t;
      }
      const uint64_t now = nowNs();
      if (next->dueNs > now) {
        const timespec until = toTimespec(next->dueNs);
        pthread_cond_timedwait(&changed_, &mutex_, &until);
        continue;
      }
      // A tick that ran late does not cause a burst of ticks to catch up.
      next->dueNs += next->periodNs;
      // Period 10 ms, due 100, now 135: due becomes 110, still past, so it is set to 145.
      if (next->dueNs <= now) next->dueNs = now + next->periodNs;
      // Set before unlocking so waitIdle sees the tick; callback and context are copied because
      // next points into timers_, which start or kill may change meanwhile.
      delivering_ = next->id;
      const TimerCallback callback = next->callback;
      void* const context = next->context;
      pthread_mutex_unlock(&mutex_);
      callback(context);
      pthread_mutex_lock(&mutex_);
      delivering_ = 0;
      // Broadcast, since several threads may be waiting in waitIdle.
      pthread_cond_broadcast(&idle_);
    }
  }

  // Skips 0 when the counter wraps and any id still held by a live timer.
  uint32_t freeId() {
    for (;;) {
      const uint32_t id = nextId_++;
      if (id == 0) continue;
      bool used = false;
      for (const Timer& t : timers_) used = used || t.id == id;
      if (!used) return id;
    }
  }

  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed_;
  pthread_cond_t idle_;
  std::vector<Timer> timers_;
  uint32_t nextId_ = 1;
  uint32_t delivering_ = 0;
  bool running_ = false;
  pthread_t serviceThread_{};
};

// Never destroyed: the detached service thread may outlive static destruction.
Service* service() {
  static Service* const instance = new (std::nothrow) Service;
  return instance;
}

}  // namespace

uint32_t timerStart(uint32_t periodMs, TimerCallback callback, void* context) {
  Service* s = service();
  // Period 0 or a null callback starts nothing and answers 0.
  if (s == nullptr || periodMs == 0 || callback == nullptr) return 0;
  return s->start(periodMs, callback, context);
}

uint32_t timerKill(uint32_t id) {
  Service* s = service();
  if (s == nullptr || id == 0) return kInvalidParam;
  return s->kill(id);
}

void timerWaitIdle(uint32_t id) {
  if (Service* s = service()) s->waitIdle(id);
}

}  // namespace platform
