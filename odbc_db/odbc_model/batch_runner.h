#pragma once
// Runs one statement or batch on a connection and reads it to its end, as
// ADO's client-side cursor does at Open.
#include <cstdint>

#include "odbc_db/odbc_model/column_value.h"
#include "odbc_db/odbc_model/diag_log.h"
#include "platform/text.h"

namespace odbcmodel {

// Every result of the batch is read, past statements that failed (stopping
// at the first error would let the rest go unread and unreported); the first
// result with columns goes into `out`. Reading stops early once the
// connection is known lost: the driver then answers SQL_ERROR forever and
// never SQL_NO_DATA. True only when no statement failed. `queryTimeout` in
// seconds, 0 = none.
bool runBatch(void* dbc, TextView statement, int32_t queryTimeout, BatchResult& out, DiagLog& log);

}  // namespace odbcmodel
