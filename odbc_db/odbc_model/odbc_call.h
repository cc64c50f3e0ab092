#pragma once
// The checked call: every ODBC call of the model goes through here, so what
// the driver says is gathered in one place, from where it reaches the
// Connection's Errors collection.
#include "odbc_db/odbc_model/diag_log.h"
#include "odbc_db/odbc_model/odbc_api.h"
#include "odbc_db/odbc_model/odbc_handles.h"

namespace odbcmodel {

// Records every diagnostic of `handle` after an SQL_ERROR or
// SQL_SUCCESS_WITH_INFO (and the bare return code of SQL_INVALID_HANDLE),
// tagged with `call`; answers `rc` unchanged. With KLT_ODBC_TRACE set in the
// environment, each record also goes to stderr.
SQLRETURN checked(const char* call, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                  DiagLog& log);

inline SQLRETURN checked(const char* call, SQLRETURN rc, const OdbcHandle& handle, DiagLog& log) {
  return checked(call, rc, handle.type(), handle.get(), log);
}

}  // namespace odbcmodel
