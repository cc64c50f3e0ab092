#include "odbc_db/odbc_model/statement_watch.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace odbcmodel {
namespace {

using Clock = std::chrono::steady_clock;

// How often a running statement's socket is looked at: the cut comes at most
// this late after the grace.
constexpr uint32_t kLookEveryMs = 200;

struct Watched {
  const StatementWatch* watch;
  const HeldSocket* socket;
  Clock::time_point started;
  int64_t limitMs;  // silence after which the socket is cut
  bool cut;
};

// The running statements and the thread that looks at them. Made on first
// use; at the process's end it stops its thread.
class Watchdog {
 public:
  Watchdog() = default;
  ~Watchdog() {
    {
      platform::CriticalSectionLock hold(lock_);
      stopping_ = true;
    }
    wake_.set();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  bool add(const Watched& w) {
    {
      platform::CriticalSectionLock hold(lock_);
      if (!thread_.joinable() && !thread_.start(&Watchdog::run, this)) return false;
      watched_.push_back(w);
    }
    wake_.set();
    return true;
  }

  void remove(const StatementWatch* watch) {
    platform::CriticalSectionLock hold(lock_);
    watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                  [&](const Watched& w) { return w.watch == watch; }),
                   watched_.end());
  }

 private:
  static void run(void* self) { static_cast<Watchdog*>(self)->loop(); }

  void loop() {
    for (;;) {
      bool idle = false;
      {
        platform::CriticalSectionLock hold(lock_);
        if (stopping_) return;
        idle = watched_.empty();
      }
      if (idle) {
        wake_.wait();
      } else {
        wake_.waitFor(kLookEveryMs);
      }
      lookAtEach();
    }
  }

  // Silence is counted from the later of the statement's start and the
  // socket's last data: a statement whose answer comes in pieces is never
  // cut, however long it runs in all.
  void lookAtEach() {
    platform::CriticalSectionLock hold(lock_);
    const Clock::time_point now = Clock::now();
    for (Watched& w : watched_) {
      if (w.cut) continue;
      const int64_t sinceData = w.socket->millisecondsSinceData();
      if (sinceData < 0) continue;  // nothing can be told: left to the driver
      const auto sinceStart =
          std::chrono::duration_cast<std::chrono::milliseconds>(now - w.started).count();
      if (std::min<int64_t>(sinceData, sinceStart) < w.limitMs) continue;
      w.cut = w.socket->shutDown();
    }
  }

  platform::CriticalSection lock_;
  platform::Event wake_;
  platform::Thread thread_;
  std::vector<Watched> watched_;
  bool stopping_ = false;
};

Watchdog& watchdog() {
  static Watchdog dog;
  return dog;
}

}  // namespace

StatementWatch::StatementWatch(const LinkSocket& socket, int32_t timeoutSeconds) : socket_(socket) {
  if (!socket_.held() || timeoutSeconds <= 0) return;
  const int64_t timeoutMs = static_cast<int64_t>(timeoutSeconds) * 1000;
  const int64_t graceMs = std::min<int64_t>(int64_t{kCancelGraceSeconds} * 1000, timeoutMs / 2);
  watching_ = watchdog().add(Watched{this, &socket_, Clock::now(), timeoutMs + graceMs, false});
}

// Out of the watchdog's sight before the held socket is closed.
StatementWatch::~StatementWatch() {
  if (watching_) watchdog().remove(this);
}

}  // namespace odbcmodel
