// The driver's socket is not looked for here: the ODBC driver under Wine is
// the host's, in a descriptor table Windows code can't read, and on Windows
// the driver is the system's. No socket is ever known, so no statement is
// watched (statement_watch.cpp) and a cancel is waited for as the driver
// waits for it.
#include "odbc_db/odbc_model/link_socket.h"

namespace odbcmodel {

SocketCensus takeSocketCensus() { return {}; }

LinkSocket LinkSocket::foundSince(const SocketCensus&) { return {}; }

int64_t LinkSocket::millisecondsSinceData() const { return -1; }

bool LinkSocket::shutDown() const { return false; }

// A socket found has its identity; none is ever found here.
bool LinkSocket::same() const { return known() && inode_ != 0; }

}  // namespace odbcmodel
