/*
 * Backs CriticalSection with the system CRITICAL_SECTION placed in the opaque storage; each method
 * maps onto the matching Win32 call.
 */
#include <windows.h>

#include <new>

#include "platform/critical_section.h"

namespace platform {

namespace {

CRITICAL_SECTION* native(unsigned char* storage) {
  return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}

}  // namespace

CriticalSection::CriticalSection() {
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof(storage_));
  // Cannot fail since Windows Vista.
  InitializeCriticalSection(new (storage_) CRITICAL_SECTION);
}

CriticalSection::~CriticalSection() { DeleteCriticalSection(native(storage_)); }

void CriticalSection::enter() { EnterCriticalSection(native(storage_)); }

// Nonzero when the section was taken, including by the thread that already owns it, which then
// needs one more leave.
bool CriticalSection::tryEnter() { return TryEnterCriticalSection(native(storage_)) != FALSE; }

void CriticalSection::leave() { LeaveCriticalSection(native(storage_)); }

}  // namespace platform
