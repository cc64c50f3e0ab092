#pragma once
// The ODBC API: unixODBC's headers, or the system's (which need windows.h
// first). Only the model's ODBC-side files include this: unixODBC's type
// names clash with the OLE subset of oleauto_posix.h.
#if defined(_WIN32)
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "platform/text.h"

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be a UTF-16 unit");

namespace odbcmodel {

// SQL Server's own column types, which the ODBC headers do not name.
constexpr SQLSMALLINT kSqlSsTime2 = -154;
constexpr SQLSMALLINT kSqlSsTimestampOffset = -155;

inline SQLWCHAR* sqlChars(Text& t) { return reinterpret_cast<SQLWCHAR*>(t.data()); }
inline const char16_t* units(const SQLWCHAR* s) { return reinterpret_cast<const char16_t*>(s); }

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

}  // namespace odbcmodel
