// The driver's socket is not looked for here: the ODBC driver under Wine is
// the host's, in a descriptor table Windows code can't read, and on Windows
// the driver is the system's. No socket is ever known or held, so no
// statement is watched (statement_watch.cpp) and a cancel is waited for as
// the driver waits for it.
#include "odbc_db/odbc_model/link_socket.h"

namespace odbcmodel {

SocketCensus takeSocketCensus() { return {}; }

LinkSocket LinkSocket::foundSince(const SocketCensus&) { return {}; }

HeldSocket::HeldSocket(const LinkSocket&) {}

HeldSocket::~HeldSocket() {}  // holds nothing here

int64_t HeldSocket::millisecondsSinceData() const { return -1; }

bool HeldSocket::shutDown() const { return false; }

}  // namespace odbcmodel
