#pragma once
// Resident memory per connection while 100 are held, on either path.
#include "target.h"

namespace bench {

enum class Path { stack, raw };

// KiB per connection, measured in a forked child so that each path starts
// from the same untouched heap: call it before this process opens any
// connection. -1 when a connection failed to open.
double kibPerConnection(const Target& t, Path path, int connections);

}  // namespace bench
