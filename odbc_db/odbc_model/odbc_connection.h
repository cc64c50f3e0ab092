#pragma once
// One ODBC connection: its handle, connect, disconnect, and statements run
// on it one after another.
#include <cstdint>

#include "odbc_db/odbc_model/column_value.h"
#include "odbc_db/odbc_model/diag_log.h"
#include "odbc_db/odbc_model/link_socket.h"
#include "odbc_db/odbc_model/odbc_handles.h"
#include "platform/text.h"

namespace odbcmodel {

class OdbcConnection {
 public:
  OdbcConnection() = default;
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // SQLDriverConnectW without prompting, with the login timeout set first
  // (FreeTDS applies none unless told; a silent server would block for good).
  bool connect(TextView driverString, int32_t loginTimeout, DiagLog& log);
  void disconnect();
  bool connected() const { return connected_; }

  // See runBatch; under a StatementWatch when the connection's socket is known.
  bool execute(TextView statement, int32_t queryTimeout, BatchResult& out, DiagLog& log);

 private:
  OdbcHandle dbc_;
  bool connected_ = false;
  LinkSocket link_;  // the socket under the connection, when it could be told
};

}  // namespace odbcmodel
