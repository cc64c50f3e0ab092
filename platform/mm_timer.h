#pragma once
// The multimedia timer service: WINMM timeSetEvent/timeKillEvent on Windows;
// elsewhere one service thread that delivers every timer's ticks, one after
// another. Ids are non-zero 32-bit numbers; 0 means "no timer".
#include <cstdint>

namespace platform {

using TimerCallback = void (*)(void* context);

// Starts a periodic timer; answers its id, or 0 when it could not be started.
uint32_t timerStart(uint32_t periodMs, TimerCallback callback, void* context);
// Kills a timer (timeKillEvent): no tick of it starts after this returns.
// Answers 0 (TIMERR_NOERROR) or a non-zero error (an unknown id: 11,
// MMSYSERR_INVALPARAM). Never waits for a tick in progress.
uint32_t timerKill(uint32_t id);
// Waits until a tick of the killed timer `id` that is still running has
// returned, so that its context may be freed. Returns at once for an idle
// timer and when called from within that very tick.
void timerWaitIdle(uint32_t id);

}  // namespace platform
