// The queue's wake is a queued call to a receiver that lives on the thread
// that made the queue; calls still pending when the receiver goes are
// dropped by Qt.
#include <QMetaObject>
#include <QObject>

#include "shell/ui_thread_queue.h"

struct UiThreadQueue::Native {
  QObject receiver;
};

UiThreadQueue::UiThreadQueue() : native_(std::make_unique<Native>()) {}

UiThreadQueue::~UiThreadQueue() {
  // No wake after this, so the receiver can go.
  closures_.close();
}

void UiThreadQueue::wake() {
  QMetaObject::invokeMethod(
      &native_->receiver, [this] { closures_.drain(); }, Qt::QueuedConnection);
}
