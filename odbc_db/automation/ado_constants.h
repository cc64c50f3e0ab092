#pragma once
// The values of ADO's enumerations that pass through the automation
// operations: the database classes send them, the project's own object model
// (odbc_model/) reads them.
#include <cstdint>

namespace ado {

inline constexpr int32_t kUseServer = 2;      // CursorLocationEnum adUseServer, ADO's default
inline constexpr int32_t kUseClient = 3;      // adUseClient
inline constexpr int32_t kAsyncConnect = 16;  // ConnectOptionEnum adAsyncConnect
// adConnectUnspecified, adOpenUnspecified, adLockUnspecified, adCmdUnspecified
inline constexpr int32_t kUnspecified = -1;

}  // namespace ado
