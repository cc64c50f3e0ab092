#pragma once
// Ctrl+C while the checks run. The handler runs once, on a thread of its own (a thread
// that waits for SIGINT or SIGTERM on POSIX; the console control handler's thread on
// Windows), while the checks' thread may still wait for the server; it ends the process
// with exitNow.
namespace dbcheck {

using InterruptHandler = void (*)(void* context);

// Call before any other thread starts (POSIX blocks the signals for every later thread).
bool watchInterrupts(InterruptHandler handler, void* context);

// Flushes the output and ends the process at once, whatever the other threads do.
[[noreturn]] void exitNow(int code);

inline constexpr int kInterruptedExitCode = 130;

}  // namespace dbcheck
