// The queue's wake is a private message to a message-only window of the
// thread that made the queue; messages still pending when the window goes
// are discarded with it.
#include <windows.h>

#include "platform/fatal.h"
#include "platform/handles_win32.h"
#include "shell/ui_thread_queue.h"

namespace {

constexpr wchar_t kClassName[] = L"KestrunLogToolUiQueue";
constexpr UINT kDrainMessage = WM_APP + 1;

LRESULT CALLBACK queueProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDrainMessage) {
    auto* closures = reinterpret_cast<ClosureQueue*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (closures != nullptr) closures->drain();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool registerQueueClass(HINSTANCE instance) {
  static const ATOM atom = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = queueProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  return atom != 0;
}

}  // namespace

struct UiThreadQueue::Native {
  win32::Window window;
};

UiThreadQueue::UiThreadQueue() : native_(std::make_unique<Native>()) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (registerQueueClass(instance)) {
    native_->window.reset(CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                          nullptr, instance, nullptr));
  }
  // Without it no step could report back: out of resources, as for a lock.
  if (!native_->window) platform::exitOutOfMemory();
  SetWindowLongPtrW(native_->window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&closures_));
}

UiThreadQueue::~UiThreadQueue() {
  // No wake after this, so the window can go.
  closures_.close();
}

void UiThreadQueue::wake() { PostMessageW(native_->window.get(), kDrainMessage, 0, 0); }
