// The system's auto-reset event, created unsignalled.
#include <windows.h>

#include <new>

#include "platform/event.h"
#include "platform/fatal.h"

namespace platform {

namespace {

// A reference to the HANDLE that the constructor placed in the storage.
HANDLE& native(unsigned char* storage) { return *std::launder(reinterpret_cast<HANDLE*>(storage)); }

}  // namespace

Event::Event() {
  static_assert(sizeof(HANDLE) <= sizeof(storage_));
  // Auto-reset (second FALSE) and unsignalled (third FALSE); failure ends the process with exit
  // code -1.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) exitOutOfMemory();
  new (storage_) HANDLE(event);
}

Event::~Event() { CloseHandle(native(storage_)); }

void Event::set() { SetEvent(native(storage_)); }

// The auto-reset event clears itself as it wakes this waiter.
void Event::wait() { WaitForSingleObject(native(storage_), INFINITE); }

// A timeout or a failed wait both answer false; only a signalled wake answers true.
bool Event::waitFor(uint32_t milliseconds) {
  return WaitForSingleObject(native(storage_), milliseconds) == WAIT_OBJECT_0;
}

}  // namespace platform
