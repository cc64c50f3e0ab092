// An auto-reset event that starts signalled: waiting on it enters the gate,
// setting it leaves the gate, and any thread may set it.
#include <windows.h>

#include <new>

#include "platform/fatal.h"
#include "platform/gate.h"

namespace platform {

namespace {

HANDLE& native(unsigned char* storage) { return *std::launder(reinterpret_cast<HANDLE*>(storage)); }

}  // namespace

Gate::Gate() {
  static_assert(sizeof(HANDLE) <= sizeof(storage_));
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  if (event == nullptr) exitOutOfMemory();
  new (storage_) HANDLE(event);
}

Gate::~Gate() { CloseHandle(native(storage_)); }

void Gate::enter() { WaitForSingleObject(native(storage_), INFINITE); }

bool Gate::tryEnter() { return WaitForSingleObject(native(storage_), 0) == WAIT_OBJECT_0; }

void Gate::leave() { SetEvent(native(storage_)); }

}  // namespace platform
