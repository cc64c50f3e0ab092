/*
 * Holds one ODBC 3 environment and a list of connection handles, each opened with
 * SQLDriverConnectW without prompting. open appends to that list. closeAll, and the destructor
 * through it, disconnects and frees every handle before the environment is freed.
 */
#include "raw_connections.h"

#include <sql.h>
#include <sqlext.h>

namespace {
constexpr SQLULEN kLoginTimeoutSeconds = 15;  // what the object model sets: ADO's default
}

RawConnections::RawConnections() {
  SQLHENV env = SQL_NULL_HENV;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The ODBC version must be set on the environment before any connection handle is allocated from
  // it.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  env_ = env;
}

RawConnections::~RawConnections() {
  closeAll();
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool RawConnections::open(const Text& connectionString, int n) {
  // The text is copied because SQLDriverConnectW takes a non-const pointer.
  Text s = connectionString;
  for (int i = 0; i < n; ++i) {
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc))) return false;
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(s.data()),
                                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // A failed connect frees only its own handle; handles opened earlier stay in dbcs_ until
    // closeAll.
    if (!SQL_SUCCEEDED(rc)) {
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      return false;
    }
    dbcs_.push_back(dbc);
  }
  return true;
}

void RawConnections::closeAll() {
  for (void* dbc : dbcs_) {
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  }
  dbcs_.clear();
}
