#pragma once
// Reads one result of a statement (one that has columns) into a RowSet.
#include "odbc_db/odbc_model/column_value.h"
#include "odbc_db/odbc_model/diag_log.h"
#include "odbc_db/odbc_model/odbc_handles.h"

namespace odbcmodel {

// The column names, then every row through SQLFetch and SQLGetData. False
// when the driver fails midway (`rows` then holds what was read).
bool readResult(const OdbcHandle& stmt, RowSet& rows, DiagLog& log);

}  // namespace odbcmodel
