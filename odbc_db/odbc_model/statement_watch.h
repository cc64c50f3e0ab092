#pragma once
// A bound on the wait for a cancel's answer. The driver cancels a statement
// that has had no answer for its query timeout (it sends ATTENTION), then
// waits as long again for the server to acknowledge the cancel: against a
// server that went silent, a second full timeout. While a statement runs, a
// watch shuts its connection's socket down once that socket has received
// nothing for the timeout and a grace more (kCancelGraceSeconds, or half the
// timeout when that is less, so that the cut always comes before the
// driver's own second timeout); the driver then meets the end of the stream,
// fails the statement at once (01000/20017) and holds the connection dead. A
// server that answers the cancel within the grace, or keeps sending, is never
// cut. One thread for the process, started by the first watch of a known
// socket; a watch without a known socket or without a timeout does nothing.
#include <cstdint>

#include "odbc_db/odbc_model/link_socket.h"

namespace odbcmodel {

class StatementWatch {
 public:
  static constexpr int32_t kCancelGraceSeconds = 5;

  // `timeoutSeconds` 0 is no timeout.
  StatementWatch(const LinkSocket& socket, int32_t timeoutSeconds);
  ~StatementWatch();
  StatementWatch(const StatementWatch&) = delete;
  StatementWatch& operator=(const StatementWatch&) = delete;

 private:
  HeldSocket socket_;
  bool watching_ = false;
};

}  // namespace odbcmodel
