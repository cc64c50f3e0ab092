#pragma once
// The multimedia timer service: WINMM timeSetEvent/timeKillEvent on Windows;
// elsewhere one service thread that delivers every timer's ticks, one after
// another. Ids are non-zero 32-bit numbers; 0 means "no timer".
#include <cstdint>

namespace platform {

using TimerCallback = void (*)(void* context);

// Starts a periodic timer; answers its id, or 0 when it could not be started.
uint32_t timerStart(uint32_t periodMs, TimerCallback callback, void* context);
// Kills a timer (timeKillEvent). Answers 0 (TIMERR_NOERROR) or a non-zero error.
// Never waits for a tick in progress.
uint32_t timerKill(uint32_t id);

}  // namespace platform
