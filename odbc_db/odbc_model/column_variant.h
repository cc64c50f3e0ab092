#pragma once
// A cell of the row cache as the VARIANT that ADO's Field.Value answers.
#include "core/oleauto.h"
#include "odbc_db/odbc_model/column_value.h"

namespace odbcmodel {

// Fills `out` (which must hold nothing that needs freeing). Decimals that
// fit a DECIMAL's 96 bits and 28 digits come as VT_DECIMAL, wider ones as
// VT_R8. E_OUTOFMEMORY when a string or array can't be had.
HRESULT cellToVariant(const Cell& cell, VARIANT* out);

// "-123.4500" as a DECIMAL; false when it is no decimal number or does not fit.
bool parseDecimal(TextView t, DECIMAL& out);

}  // namespace odbcmodel
