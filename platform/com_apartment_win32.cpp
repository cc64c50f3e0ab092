#include <objbase.h>

#include "platform/com_apartment.h"

namespace platform {

// S_FALSE (already initialised on this thread) also takes a reference.
ComApartment::ComApartment()
    : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
  if (initialised_) CoUninitialize();
}

}  // namespace platform
