// WINMM periodic timer events. timeKillEvent without TIME_KILL_SYNCHRONOUS may
// still let a callback through after it returns, and with it a kill from a
// thread that the callback waits for would never return. So every event runs
// through a slot of our own that is never freed: a callback that finds its
// slot killed does nothing, and the slot counts the callbacks in flight.
// clang-format off
#include <windows.h>  // before mmsystem.h, which needs its types
#include <mmsystem.h>
// clang-format on

#include <new>

#include "platform/mm_timer.h"

namespace platform {

namespace {

constexpr uint32_t kInvalidParam = MMSYSERR_INVALPARAM;

struct Slot {
  Slot* next;
  UINT mmId;  // 0 while the event is being set up
  TimerCallback callback;
  void* context;
  bool live;
  int inFlight;
  DWORD callbackThread;
};

// Plain globals with constant initialisation: no destructor runs at exit
// while the WINMM thread may still call in.
SRWLOCK registryLock = SRWLOCK_INIT;
CONDITION_VARIABLE callbackEnded = CONDITION_VARIABLE_INIT;
Slot* slots = nullptr;

class RegistryHold {
 public:
  RegistryHold() { AcquireSRWLockExclusive(&registryLock); }
  ~RegistryHold() { ReleaseSRWLockExclusive(&registryLock); }
  RegistryHold(const RegistryHold&) = delete;
  RegistryHold& operator=(const RegistryHold&) = delete;
};

Slot* findLiveSlot(UINT mmId) {
  for (Slot* s = slots; s != nullptr; s = s->next) {
    if (s->live && s->mmId == mmId) return s;
  }
  return nullptr;
}

// A callback of event `mmId` runs on a thread other than the caller's.
bool runningElsewhere(UINT mmId) {
  for (Slot* s = slots; s != nullptr; s = s->next) {
    if (s->mmId == mmId && s->inFlight != 0 && s->callbackThread != GetCurrentThreadId()) {
      return true;
    }
  }
  return false;
}

void CALLBACK onEvent(UINT mmId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* slot = reinterpret_cast<Slot*>(user);
  TimerCallback callback;
  void* context;
  {
    RegistryHold hold;
    if (!slot->live || slot->mmId != mmId) return;
    ++slot->inFlight;
    slot->callbackThread = GetCurrentThreadId();
    callback = slot->callback;
    context = slot->context;
  }
  callback(context);
  {
    RegistryHold hold;
    if (--slot->inFlight == 0) slot->callbackThread = 0;
  }
  WakeAllConditionVariable(&callbackEnded);
}

Slot* claimSlot(TimerCallback callback, void* context) {
  RegistryHold hold;
  Slot* slot = slots;
  while (slot != nullptr && (slot->live || slot->inFlight != 0)) slot = slot->next;
  if (slot == nullptr) {
    slot = new (std::nothrow) Slot{};
    if (slot == nullptr) return nullptr;
    slot->next = slots;
    slots = slot;
  }
  slot->mmId = 0;
  slot->callback = callback;
  slot->context = context;
  slot->live = true;
  return slot;
}

}  // namespace

uint32_t timerStart(uint32_t periodMs, TimerCallback callback, void* context) {
  if (periodMs == 0 || callback == nullptr) return 0;
  Slot* slot = claimSlot(callback, context);
  if (slot == nullptr) return 0;
  // Not under the registry lock: WINMM may hold its own lock while it calls us.
  const UINT mmId = timeSetEvent(periodMs, 1, &onEvent, reinterpret_cast<DWORD_PTR>(slot),
                                 TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
  RegistryHold hold;
  if (mmId == 0) {
    slot->live = false;
    return 0;
  }
  slot->mmId = mmId;
  return mmId;
}

uint32_t timerKill(uint32_t id) {
  if (id == 0) return kInvalidParam;
  {
    RegistryHold hold;
    Slot* slot = findLiveSlot(id);
    if (slot == nullptr) return kInvalidParam;
    slot->live = false;
  }
  return timeKillEvent(id);
}

void timerWaitIdle(uint32_t id) {
  if (id == 0) return;
  RegistryHold hold;
  while (runningElsewhere(id)) {
    SleepConditionVariableSRW(&callbackEnded, &registryLock, INFINITE, 0);
  }
}

}  // namespace platform
