#include "odbc_db/odbc_model/batch_runner.h"

#include "odbc_db/odbc_model/column_reader.h"
#include "odbc_db/odbc_model/odbc_call.h"

namespace odbcmodel {
namespace {

// Backstops for a driver that keeps answering without end: errors in a row
// with nothing else between them, and results in all.
constexpr int kMaxErrorsInARow = 64;
constexpr int kMaxResults = 100000;

bool connectionDead(void* dbc, DiagLog& log) {
  if (log.connectionLost()) return true;
  SQLUINTEGER dead = SQL_CD_FALSE;
  const SQLRETURN rc =
      checked("SQLGetConnectAttrW",
              SQLGetConnectAttrW(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr),
              SQL_HANDLE_DBC, dbc, log);
  if (!succeeded(rc) || dead != SQL_CD_TRUE) return false;
  // The driver gave the link up without a word: a cancel after a timeout
  // that had no answer within as long again (FreeTDS then closes the socket
  // and reports the timeout only). Said here, so that the messages tell a
  // dead link from a statement that was only cancelled.
  log.add(DiagRecord{"SQLGetConnectAttrW", SQL_ERROR, "08S01", 0, u"Communication link failure"});
  return true;
}

}  // namespace

bool runBatch(void* dbc, TextView statement, int32_t queryTimeout, BatchResult& out, DiagLog& log) {
  out = BatchResult{};
  OdbcHandle stmt = OdbcHandle::allocate(SQL_HANDLE_STMT, dbc, SQL_HANDLE_DBC, log);
  if (!stmt) return false;
  checked("SQLSetStmtAttrW",
          SQLSetStmtAttrW(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeout)), 0),
          stmt, log);

  Text sql(statement);
  SQLRETURN rc = checked(
      "SQLExecDirectW",
      SQLExecDirectW(stmt.get(), sqlChars(sql), static_cast<SQLINTEGER>(sql.size())), stmt, log);
  bool failed = false;
  int errorsInARow = 0;
  for (int results = 0;; ++results) {
    if (rc == SQL_ERROR) {
      failed = true;
      ++errorsInARow;
    } else if (succeeded(rc)) {
      errorsInARow = 0;
      SQLSMALLINT columns = 0;
      const SQLRETURN n =
          checked("SQLNumResultCols", SQLNumResultCols(stmt.get(), &columns), stmt, log);
      if (!succeeded(n)) {
        failed = true;
      } else if (columns > 0 && !out.hasRowSet) {
        out.hasRowSet = true;
        if (!readResult(stmt, out.rowSet, log)) failed = true;
      }
      // Later results with columns are skipped: SQLMoreResults discards their rows.
    } else if (rc != SQL_NO_DATA) {
      failed = true;  // SQL_INVALID_HANDLE, SQL_NEED_DATA, ...: nothing more to read
      break;
    }
    if (results == 0) out.firstResultSucceeded = !failed;
    // Only a failure or a message can mean the link is gone; reading the
    // rows of a result may have failed on it too.
    if ((rc != SQL_SUCCESS || failed) && connectionDead(dbc, log)) {
      failed = true;
      break;
    }
    if (log.timedOut() || errorsInARow >= kMaxErrorsInARow || results >= kMaxResults) {
      failed = true;
      break;
    }
    rc = checked("SQLMoreResults", SQLMoreResults(stmt.get()), stmt, log);
    if (rc == SQL_NO_DATA) break;
  }
  // Freeing the statement cancels whatever the server may still be sending.
  return !failed;
}

}  // namespace odbcmodel
