/*
 * Manages one ODBC connection handle through connect, disconnect and execute. connect allocates a
 * DBC from the shared environment, sets the login timeout, then calls SQLDriverConnectW, and it
 * resets the handle on any failure, so connected_ is true only with a live handle. A socket census
 * taken just before connecting is the basis for link_, which execute hands to a StatementWatch for
 * the length of runBatch.
 */
#include "odbc_db/odbc_model/odbc_connection.h"

#include "odbc_db/odbc_model/batch_runner.h"
#include "odbc_db/odbc_model/odbc_call.h"
#include "odbc_db/odbc_model/statement_watch.h"

namespace odbcmodel {

OdbcConnection::~OdbcConnection() { disconnect(); }

bool OdbcConnection::connect(TextView driverString, int32_t loginTimeout, DiagLog& log) {
  // Calling connect again first drops any earlier connection and its socket.
  disconnect();
  void* env = environment();
  if (env == nullptr) {
    log.add(DiagRecord{"SQLAllocHandle", SQL_ERROR, "", 0, u"no ODBC environment"});
    return false;
  }
  dbc_ = OdbcHandle::allocate(SQL_HANDLE_DBC, env, SQL_HANDLE_ENV, log);
  if (!dbc_) return false;
  const SQLRETURN t = checked(
      "SQLSetConnectAttrW",
      SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                         reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)), 0),
      dbc_, log);
  if (!succeeded(t)) {
    dbc_.reset();
    return false;
  }
  Text in(driverString);
  // SQLDriverConnectW takes the length as SQLSMALLINT, so a longer string would wrap to a wrong
  // length.
  if (in.size() > 32767) {
    dbc_.reset();
    log.add(DiagRecord{"SQLDriverConnectW", SQL_ERROR, "", 0, u"connection string too long"});
    return false;
  }
  // Taken right before the connect, so link_ is looked for only among sockets that appear after
  // this point.
  const SocketCensus before = takeSocketCensus();
  const SQLRETURN rc = checked(
      "SQLDriverConnectW",
      SQLDriverConnectW(dbc_.get(), nullptr, sqlChars(in), static_cast<SQLSMALLINT>(in.size()),
                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
      dbc_, log);
  if (!succeeded(rc)) {
    dbc_.reset();
    return false;
  }
  connected_ = true;
  link_ = LinkSocket::foundSince(before);
  return true;
}

void OdbcConnection::disconnect() {
  if (connected_) {
    DiagLog ignored;  // nothing to be done about a failed disconnect
    checked("SQLDisconnect", SQLDisconnect(dbc_.get()), dbc_, ignored);
    connected_ = false;
  }
  dbc_.reset();
  // Cleared together with the handle, so a later execute never watches a socket from an earlier
  // connection.
  link_ = {};
}

bool OdbcConnection::execute(TextView statement, int32_t queryTimeout, BatchResult& out,
                             DiagLog& log) {
  if (!connected_) return false;
  // The watch lives until runBatch returns, and its destructor takes it out of the watchdog's
  // sight.
  const StatementWatch watch(link_, queryTimeout);
  return runBatch(dbc_.get(), statement, queryTimeout, out, log);
}

}  // namespace odbcmodel
