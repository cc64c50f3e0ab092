#include "odbc_client.h"

#include <cstdlib>

#include "standin.h"
#include "text.h"

namespace standintest {
namespace {

std::vector<Diagnostic> diagnosticsOf(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::vector<Diagnostic> out;
  // Diagnostic records are numbered from 1, and the first number SQLGetDiagRecW does not answer
  // ends the list. The zeroed buffers keep state and text null-terminated for the u16string
  // conversions.
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, text, 1024, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    out.push_back({toUtf8(std::u16string(reinterpret_cast<char16_t*>(state))), native,
                   toUtf8(std::u16string(reinterpret_cast<char16_t*>(text)))});
  }
  return out;
}

void readResult(SQLHSTMT stmt, Step& step) {
  SQLSMALLINT count = 0;
  // A step without result columns leaves columns and rows empty.
  if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count)) || count <= 0) return;
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeColW(stmt, static_cast<SQLUSMALLINT>(c), name, 256, &nameLen, &type, &size, &digits,
                    &nullable);
    step.columns.push_back(
        {toUtf8(std::u16string(reinterpret_cast<char16_t*>(name))), type, size, nullable});
  }
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    std::vector<std::string> row;
    for (SQLSMALLINT c = 1; c <= count; ++c) {
      SQLWCHAR buf[2048] = {};
      SQLLEN ind = 0;
      // Each value is fetched as wide text into a 2048-unit buffer. ind reports SQL_NULL_DATA for
      // a NULL, which is stored as the text <NULL>.
      SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_WCHAR, buf, sizeof buf, &ind);
      row.push_back(ind == SQL_NULL_DATA
                        ? "<NULL>"
                        : toUtf8(std::u16string(reinterpret_cast<char16_t*>(buf))));
    }
    step.rows.push_back(std::move(row));
  }
}

bool connectionDead(const std::vector<Diagnostic>& diags) {
  for (const Diagnostic& d : diags) {
    // Any of these SQLSTATEs, or this native code, marks the connection as gone, which makes run
    // stop asking for more results.
    if (d.state == "08S01" || d.state == "08003" || d.native == 20017) return true;
  }
  return false;
}

}  // namespace

bool Step::hasNative(long native) const {
  for (const Diagnostic& d : diagnostics) {
    if (d.native == native) return true;
  }
  return false;
}

std::string toUtf8(const std::u16string& s) { return standin::utf16ToUtf8(s); }
std::u16string toUtf16(const std::string& s) { return standin::utf8ToUtf16(s); }

OdbcConnection::OdbcConnection() {
  // The test registration sets ODBCSYSINI; this covers running the binary by hand.
  ::setenv("ODBCSYSINI", testsupport::odbcSysIniDir().c_str(), 0);
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
  // ODBC needs the version attribute on the environment before a connection handle is allocated
  // from it.
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
}

OdbcConnection::~OdbcConnection() {
  if (connected_) SQLDisconnect(dbc_);
  // The connection handle is freed before the environment it was allocated from.
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

SQLRETURN OdbcConnection::connect(const std::string& connectionString, int loginTimeoutSeconds) {
  SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(loginTimeoutSeconds)), 0);
  std::u16string cs = toUtf16(connectionString);
  SQLWCHAR out[1024];
  SQLSMALLINT outLen = 0;
  SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(cs.data()),
                                   static_cast<SQLSMALLINT>(cs.size()), out, 1024, &outLen,
                                   SQL_DRIVER_NOPROMPT);
  // Diagnostics are kept whether or not the connect worked. SQL_SUCCESS_WITH_INFO also counts as
  // connected, so the destructor will disconnect.
  connectDiags_ = diagnosticsOf(SQL_HANDLE_DBC, dbc_);
  connected_ = SQL_SUCCEEDED(rc);
  return rc;
}

bool OdbcConnection::hasConnectNative(long native) const {
  for (const Diagnostic& d : connectDiags_) {
    if (d.native == native) return true;
  }
  return false;
}

std::vector<Step> OdbcConnection::run(const std::string& batch, int queryTimeoutSeconds) {
  std::vector<Step> steps;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  // Without a statement handle nothing is executed and the answer is an empty vector.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) return steps;
  SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(queryTimeoutSeconds)), 0);
  std::u16string text = toUtf16(batch);
  Step first;
  first.rc = SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()),
                            static_cast<SQLINTEGER>(text.size()));
  first.diagnostics = diagnosticsOf(SQL_HANDLE_STMT, stmt);
  // Rows are read only after a successful execution. A failed one keeps just its rc and
  // diagnostics.
  if (SQL_SUCCEEDED(first.rc)) readResult(stmt, first);
  bool dead = connectionDead(first.diagnostics);
  steps.push_back(std::move(first));
  // Every SQLMoreResults answer other than SQL_NO_DATA becomes a Step, including the one whose
  // diagnostics show the connection dead. The SQL_NO_DATA answer itself is not recorded.
  while (!dead && steps.size() < 64) {
    Step next;
    next.rc = SQLMoreResults(stmt);
    if (next.rc == SQL_NO_DATA) break;
    next.diagnostics = diagnosticsOf(SQL_HANDLE_STMT, stmt);
    if (SQL_SUCCEEDED(next.rc)) readResult(stmt, next);
    dead = connectionDead(next.diagnostics) ||
           (next.rc == SQL_ERROR && connectionDead(steps.back().diagnostics));
    steps.push_back(std::move(next));
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return steps;
}

}  // namespace standintest
