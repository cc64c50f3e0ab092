#pragma once
// Process exit with code -1 when memory for an object of the common base or
// for an event link can't be had. Nothing is reported.
#include <cstddef>

namespace platform {

[[noreturn]] void exitOutOfMemory();
// Allocates or ends the process with exit code -1.
void* allocateOrExit(std::size_t size);

}  // namespace platform
