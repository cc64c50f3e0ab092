/*
 * Turns the driver's diagnostics after a failed or warned ODBC call into DiagRecords in a DiagLog.
 * It reads SQLGetDiagRecW record by record until a read stops succeeding, and echoes each record
 * to stderr when tracing is on.
 */
#include "odbc_db/odbc_model/odbc_call.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace odbcmodel {
namespace {

bool tracing() {
  // Looked up once, at the first call, so setting the variable later in the run has no effect.
  static const bool on = std::getenv("KLT_ODBC_TRACE") != nullptr;
  return on;
}

void trace(const DiagRecord& r) {
  if (!tracing()) return;
  std::fprintf(stderr, "odbc: %s rc=%d %s %d %s\n", r.call.c_str(), static_cast<int>(r.returnCode),
               r.sqlState.c_str(), static_cast<int>(r.nativeError),
               text::toUtf8(r.message).c_str());
}

}  // namespace

SQLRETURN checked(const char* call, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                  DiagLog& log) {
  // Any other code, such as SQL_SUCCESS or SQL_NO_DATA, passes straight through with nothing
  // logged.
  if (rc != SQL_ERROR && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_INVALID_HANDLE) return rc;
  bool any = false;
  // An invalid handle gives no diagnostics to read, so only the bare record below is logged for
  // it.
  if (handle != SQL_NULL_HANDLE && rc != SQL_INVALID_HANDLE) {
    // Record numbers start at 1; the loop ends at the first number the driver does not answer with
    // success.
    for (SQLSMALLINT i = 1;; ++i) {
      SQLWCHAR state[6] = {};
      SQLINTEGER native = 0;
      Text message(512, u'\0');
      SQLSMALLINT length = 0;
      const SQLRETURN d = SQLGetDiagRecW(handleType, handle, i, state, &native, sqlChars(message),
                                         static_cast<SQLSMALLINT>(message.size()), &length);
      if (!succeeded(d)) break;
      // length is the full message length and can exceed the buffer, so it is clamped to 511
      // units; for example, length 700 keeps 511, and a negative length keeps none.
      message.resize(std::min<size_t>(length > 0 ? length : 0, message.size() - 1));
      DiagRecord r;
      r.call = call;
      r.returnCode = rc;
      for (int k = 0; k < 5 && state[k] != 0; ++k)
        r.sqlState.push_back(static_cast<char>(state[k]));
      r.nativeError = native;
      r.message = std::move(message);
      trace(r);
      log.add(std::move(r));
      any = true;
    }
  }
  // At least one record is logged for every bad call, even when the driver supplied none.
  if (!any) {
    DiagRecord r;
    r.call = call;
    r.returnCode = rc;
    trace(r);
    log.add(std::move(r));
  }
  return rc;
}

}  // namespace odbcmodel
