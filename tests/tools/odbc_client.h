// A thin ODBC client for the stand-in tests: connects through unixODBC (ODBCSYSINI points at
// the project-local registration of the FreeTDS driver) and records everything a batch
// returns, result by result, the way an application walking SQLMoreResults sees it.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace standintest {

struct Diagnostic {
  std::string state;
  long native = 0;
  std::string text;
};

struct ColumnInfo {
  std::string name;
  SQLSMALLINT type = 0;
  SQLULEN size = 0;
  SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
};

// What one SQLExecDirect or SQLMoreResults call gave: its return code, its diagnostics
// and, for a result with columns, every row (values read as UTF-16 text, then UTF-8).
struct Step {
  SQLRETURN rc = SQL_ERROR;
  std::vector<Diagnostic> diagnostics;
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<std::string>> rows;
  bool hasNative(long native) const;
};

class OdbcConnection {
 public:
  OdbcConnection();
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // SQLDriverConnectW with an explicit login timeout (FreeTDS applies none otherwise).
  SQLRETURN connect(const std::string& connectionString, int loginTimeoutSeconds = 10);
  const std::vector<Diagnostic>& connectDiagnostics() const { return connectDiags_; }
  bool hasConnectNative(long native) const;

  // Runs one batch and walks its results until SQL_NO_DATA, or until the connection is
  // known dead (a dropped connection never answers SQL_NO_DATA), at most 64 steps. A query
  // timeout in seconds (0: none) applies to SQLExecDirect.
  std::vector<Step> run(const std::string& batch, int queryTimeoutSeconds = 0);

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  std::vector<Diagnostic> connectDiags_;
};

std::string toUtf8(const std::u16string& s);
std::u16string toUtf16(const std::string& s);

}  // namespace standintest
