#pragma once
// A result's rows as read at Open (the client-side cursor): plain values,
// typed as SQL Server's Windows driver types them for ADO, kept apart from
// both the ODBC and the VARIANT headers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace odbcmodel {

enum class CellKind : uint8_t {
  null,     // VT_NULL
  int16,    // smallint: VT_I2
  int32,    // int: VT_I4
  uint8,    // tinyint: VT_UI1
  int64,    // bigint: VT_I8
  boolean,  // bit: VT_BOOL
  real32,   // real: VT_R4
  real64,   // float: VT_R8
  decimal,  // decimal, numeric, money: VT_DECIMAL, digits kept as text
  text,     // (n)char, (n)varchar, (n)text and the rest: VT_BSTR
  binary,   // binary kinds: VT_ARRAY | VT_UI1
  date,     // date and time kinds: VT_DATE (days since 1899-12-30)
};

struct Cell {
  CellKind kind = CellKind::null;
  int64_t integer = 0;         // int16, int32, uint8, int64, boolean (0/1)
  double real = 0;             // real32, real64, date
  Text text;                   // text; decimal as "-123.4500"
  std::vector<uint8_t> bytes;  // binary
};

struct RowSet {
  std::vector<Text> names;  // column names, in order
  std::vector<Cell> cells;  // row after row
  size_t columnCount() const { return names.size(); }
  size_t rowCount() const { return names.empty() ? 0 : cells.size() / names.size(); }
  const Cell& at(size_t row, size_t column) const { return cells[row * names.size() + column]; }
};

// What a statement or batch left: the first result with columns, if any, and
// whether its first result (SQLExecDirect's) came without error, which is
// all that ADO's Recordset.Open answers for.
struct BatchResult {
  bool hasRowSet = false;
  RowSet rowSet;
  bool firstResultSucceeded = false;
};

// "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss[.fffffff]", "hh:mm:ss[.fffffff]", each
// possibly followed by a " +hh:mm" offset (ignored), as an OLE date: whole
// days since 1899-12-30 and the time as a fraction of a day (for days before
// that, the fraction counts forward while the days count back, as OLE does).
bool parseOleDate(std::string_view text, double& out);

}  // namespace odbcmodel
