#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "db_check/interrupt.h"

namespace dbcheck {
namespace {

struct Watch {
  InterruptHandler handler = nullptr;
  void* context = nullptr;
  sigset_t signals{};
};

Watch watch;  // lives as long as the process, as the waiting thread does

void* waitForSignal(void*) {
  int signal = 0;
  while (sigwait(&watch.signals, &signal) != 0) {
  }
  watch.handler(watch.context);
  return nullptr;
}

}  // namespace

bool watchInterrupts(InterruptHandler handler, void* context) {
  watch.handler = handler;
  watch.context = context;
  sigemptyset(&watch.signals);
  sigaddset(&watch.signals, SIGINT);
  sigaddset(&watch.signals, SIGTERM);
  // Blocked here and in every thread started later, so only sigwait sees them.
  if (pthread_sigmask(SIG_BLOCK, &watch.signals, nullptr) != 0) return false;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &waitForSignal, nullptr) != 0) return false;
  pthread_detach(thread);
  return true;
}

void exitNow(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

}  // namespace dbcheck
