#pragma once
// The database the pool benchmarks connect to, and the two ways of doing it.
#include "platform/text.h"

namespace bench {

struct Target {
  Text server, database, user, password;

  // What the tool's connect builds.
  Text poolString() const;
  // The string that reaches SQLDriverConnectW through the object model
  // (Port and TDS_Version added): the raw loop uses it as it stands.
  Text driverString() const;
};

// One connection opened and closed on each path, so that loading the driver
// and first-use allocations are not counted as the pool's.
void warmUpStack(const Target& t);
void warmUpRaw(const Target& t);

}  // namespace bench
