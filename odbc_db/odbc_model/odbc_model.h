#pragma once
// The project's own ADO object model over ODBC: process-wide settings and
// the hooks tests use. The objects themselves come from
// automation::createOdbcObject ("ADODB.Connection", "ADODB.Recordset").
#include <cstdint>

#include "core/oleauto.h"
#include "platform/text.h"

namespace odbcmodel {

// ConnectionTimeout of new Connection objects, in seconds (ADO's default 15).
// Applied as the ODBC login timeout; tests use a few seconds for a silent server.
void setDefaultConnectionTimeout(int32_t seconds);
int32_t defaultConnectionTimeout();

// CommandTimeout of new Connection objects, in seconds (ADO's default 30),
// applied as the ODBC query timeout of every statement.
void setDefaultCommandTimeout(int32_t seconds);
int32_t defaultCommandTimeout();

// What the driver said during the last failed Open or statement of one of our
// Connection objects, one "call rc SQLSTATE native message" line per record;
// empty for anything else. The tool itself never reads it.
Text lastDiagnostics(IDispatch* connection);

}  // namespace odbcmodel
