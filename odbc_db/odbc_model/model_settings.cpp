/*
 * Holds the process-wide default connection and command timeouts, in seconds, as atomics that any
 * thread may read or set; a negative setting is ignored and keeps the earlier value.
 */
#include <atomic>

#include "odbc_db/odbc_model/odbc_model.h"

namespace odbcmodel {
namespace {

std::atomic<int32_t> connectionTimeout{15};
std::atomic<int32_t> commandTimeout{30};

}  // namespace

void setDefaultConnectionTimeout(int32_t seconds) {
  // Zero is accepted and stored; relaxed order is enough because no other data is published along
  // with the value.
  if (seconds >= 0) connectionTimeout.store(seconds, std::memory_order_relaxed);
}
int32_t defaultConnectionTimeout() { return connectionTimeout.load(std::memory_order_relaxed); }

void setDefaultCommandTimeout(int32_t seconds) {
  if (seconds >= 0) commandTimeout.store(seconds, std::memory_order_relaxed);
}
int32_t defaultCommandTimeout() { return commandTimeout.load(std::memory_order_relaxed); }

}  // namespace odbcmodel
