/*
 * Reports whether a socket was found: fd_ stays -1 until one is.
 */
#include "odbc_db/odbc_model/link_socket.h"

namespace odbcmodel {

bool LinkSocket::known() const { return fd_ >= 0; }

}  // namespace odbcmodel
