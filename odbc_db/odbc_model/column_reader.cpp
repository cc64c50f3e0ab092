/*
 * Reads one ODBC result into a RowSet. readResult first describes every column to get its name and
 * SQL type, then fetches the rows one at a time. For each column in order, readCell picks an
 * SQLGetData target from that column's type. Fixed-size types are read in one call into a typed
 * value. Character, binary, decimal and date values are read in pieces through a 2048-unit buffer
 * and appended. Date text goes through parseOleDate, and the text itself is kept when parseOleDate
 * refuses it. Any driver failure stops reading and returns false.
 */
#include "odbc_db/odbc_model/column_reader.h"

#include <algorithm>
#include <array>

#include "odbc_db/odbc_model/odbc_call.h"

namespace odbcmodel {
namespace {

// Only the SQL type is kept; the size, digits and nullability that SQLDescribeColW reports are
// read and dropped.
struct Column {
  SQLSMALLINT type = SQL_UNKNOWN_TYPE;
};

bool describe(const OdbcHandle& stmt, SQLUSMALLINT index, Text& name, Column& column,
              DiagLog& log) {
  SQLSMALLINT length = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  name.assign(128, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const SQLRETURN rc = checked(
        "SQLDescribeColW",
        SQLDescribeColW(stmt.get(), index, sqlChars(name), static_cast<SQLSMALLINT>(name.size()),
                        &length, &column.type, &size, &digits, &nullable),
        stmt, log);
    if (!succeeded(rc)) return false;
    if (length < 0) length = 0;
    // A 200-character name first comes back truncated with length 200, so the buffer grows to 201
    // units and the second call fits along with its terminator. The loop stops after two attempts
    // either way.
    if (static_cast<size_t>(length) < name.size()) break;
    name.assign(static_cast<size_t>(length) + 1, u'\0');  // too short: once more, long enough
  }
  // Cuts off the terminator and padding. If the second attempt still came back truncated, min
  // keeps only what the buffer holds.
  name.resize(std::min<size_t>(static_cast<size_t>(length), name.size()));
  return true;
}

// A fixed-size value; `isNull` on SQL_NULL_DATA.
template <class T>
bool getFixed(const OdbcHandle& stmt, SQLUSMALLINT index, SQLSMALLINT cType, T& value, bool& isNull,
              DiagLog& log) {
  SQLLEN indicator = 0;
  const SQLRETURN rc =
      checked("SQLGetData", SQLGetData(stmt.get(), index, cType, &value, sizeof value, &indicator),
              stmt, log);
  if (!succeeded(rc)) return false;
  // On NULL the value is left as it was, so callers zero-initialise it.
  isNull = indicator == SQL_NULL_DATA;
  return true;
}

// A variable-length value in pieces. Character types end each piece with a
// terminator, so a full buffer holds one unit less data.
template <class Out>
bool getVariable(const OdbcHandle& stmt, SQLUSMALLINT index, SQLSMALLINT cType, bool terminated,
                 Out& out, bool& isNull, DiagLog& log) {
  using Unit = typename Out::value_type;
  std::array<Unit, 2048> buffer{};
  // A wide buffer of 2048 units therefore takes 2047 characters per piece.
  const size_t room = buffer.size() - (terminated ? 1 : 0);
  out.clear();
  isNull = false;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = checked("SQLGetData",
                                 SQLGetData(stmt.get(), index, cType, buffer.data(),
                                            static_cast<SQLLEN>(sizeof buffer), &indicator),
                                 stmt, log);
    // SQL_NO_DATA on a later call means the data ended exactly at the previous piece.
    if (rc == SQL_NO_DATA) return true;  // the previous piece was the last
    if (!succeeded(rc)) return false;
    if (indicator == SQL_NULL_DATA) {
      isNull = true;
      return true;
    }
    // indicator is the number of bytes still left before this piece, or SQL_NO_TOTAL when the
    // driver does not know. Example: 5000 bytes of SQL_C_WCHAR is 2500 units, more than 2047, so
    // 2047 units are kept and the loop calls again. That call reports 906 bytes, which is 453
    // units, so it is whole and reading ends.
    const bool whole =
        indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) / sizeof(Unit) <= room;
    const size_t units = whole ? static_cast<size_t>(indicator) / sizeof(Unit) : room;
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(units));
    // Only a piece that was neither SQL_SUCCESS nor whole goes round again.
    if (rc == SQL_SUCCESS || whole) return true;
  }
}

bool readText(const OdbcHandle& stmt, SQLUSMALLINT index, Cell& cell, DiagLog& log) {
  bool isNull = false;
  if (!getVariable(stmt, index, SQL_C_WCHAR, true, cell.text, isNull, log)) return false;
  cell.kind = isNull ? CellKind::null : CellKind::text;
  return true;
}

// Numbers and dates come as the driver's canonical text, read here.
bool readAscii(const OdbcHandle& stmt, SQLUSMALLINT index, std::string& out, bool& isNull,
               DiagLog& log) {
  return getVariable(stmt, index, SQL_C_CHAR, true, out, isNull, log);
}

template <class T>
bool readInteger(const OdbcHandle& stmt, SQLUSMALLINT index, SQLSMALLINT cType, CellKind kind,
                 Cell& cell, DiagLog& log) {
  T v{};
  bool isNull = false;
  if (!getFixed(stmt, index, cType, v, isNull, log)) return false;
  // v stays zero on NULL, so a NULL cell's integer is 0.
  cell.kind = isNull ? CellKind::null : kind;
  cell.integer = static_cast<int64_t>(v);
  return true;
}

template <class T>
bool readReal(const OdbcHandle& stmt, SQLUSMALLINT index, SQLSMALLINT cType, CellKind kind,
              Cell& cell, DiagLog& log) {
  T v{};
  bool isNull = false;
  if (!getFixed(stmt, index, cType, v, isNull, log)) return false;
  cell.kind = isNull ? CellKind::null : kind;
  cell.real = static_cast<double>(v);
  return true;
}

bool readCell(const OdbcHandle& stmt, SQLUSMALLINT index, const Column& column, Cell& cell,
              DiagLog& log) {
  bool isNull = false;
  std::string ascii;
  switch (column.type) {
    case SQL_BIT:
      // SQL_C_BIT writes a single byte holding 0 or 1, which is kept as the integer of a boolean
      // cell.
      return readInteger<SQLCHAR>(stmt, index, SQL_C_BIT, CellKind::boolean, cell, log);
    case SQL_TINYINT:
      return readInteger<SQLCHAR>(stmt, index, SQL_C_UTINYINT, CellKind::uint8, cell, log);
    case SQL_SMALLINT:
      return readInteger<SQLSMALLINT>(stmt, index, SQL_C_SSHORT, CellKind::int16, cell, log);
    case SQL_INTEGER:
      return readInteger<SQLINTEGER>(stmt, index, SQL_C_SLONG, CellKind::int32, cell, log);
    case SQL_BIGINT:
      return readInteger<SQLBIGINT>(stmt, index, SQL_C_SBIGINT, CellKind::int64, cell, log);
    case SQL_REAL:
      return readReal<SQLREAL>(stmt, index, SQL_C_FLOAT, CellKind::real32, cell, log);
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return readReal<SQLDOUBLE>(stmt, index, SQL_C_DOUBLE, CellKind::real64, cell, log);
    // Reading decimals as text keeps every digit that a conversion to double would round away.
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      if (!readAscii(stmt, index, ascii, isNull, log)) return false;
      cell.kind = isNull ? CellKind::null : CellKind::decimal;
      cell.text = text::fromUtf8(ascii);
      return true;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      if (!getVariable(stmt, index, SQL_C_BINARY, false, cell.bytes, isNull, log)) return false;
      cell.kind = isNull ? CellKind::null : CellKind::binary;
      return true;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
    case kSqlSsTime2:
    case kSqlSsTimestampOffset:
      if (!readAscii(stmt, index, ascii, isNull, log)) return false;
      if (isNull) {
        cell.kind = CellKind::null;
      } else if (parseOleDate(ascii, cell.real)) {
        cell.kind = CellKind::date;
      } else {
        cell.kind = CellKind::text;  // a form we do not know: the text itself
        cell.text = text::fromUtf8(ascii);
      }
      return true;
    case SQL_GUID:
      if (!readText(stmt, index, cell, log)) return false;
      // Braces are added only to non-NULL values, since a NULL leaves kind at null.
      if (cell.kind == CellKind::text) cell.text = u"{" + cell.text + u"}";  // as ADO shows a GUID
      return true;
    default:
      // Every type not listed above is read as wide text.
      return readText(stmt, index, cell, log);
  }
}

}  // namespace

bool readResult(const OdbcHandle& stmt, RowSet& rows, DiagLog& log) {
  rows = RowSet{};
  SQLSMALLINT count = 0;
  if (!succeeded(checked("SQLNumResultCols", SQLNumResultCols(stmt.get(), &count), stmt, log))) {
    return false;
  }
  // A negative column count from the driver is treated as no columns.
  std::vector<Column> columns(static_cast<size_t>(count > 0 ? count : 0));
  rows.names.resize(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    if (!describe(stmt, static_cast<SQLUSMALLINT>(c + 1), rows.names[c], columns[c], log)) {
      return false;
    }
  }
  // Each row's cells are appended in column order, so cell (row, column) sits at row * columnCount
  // + column, which is where RowSet::at looks.
  for (;;) {
    const SQLRETURN rc = checked("SQLFetch", SQLFetch(stmt.get()), stmt, log);
    if (rc == SQL_NO_DATA) return true;
    if (!succeeded(rc)) return false;
    for (size_t c = 0; c < columns.size(); ++c) {
      Cell cell;
      if (!readCell(stmt, static_cast<SQLUSMALLINT>(c + 1), columns[c], cell, log)) {
        // Removes the c cells already pushed for this row, so cells holds only whole rows and
        // rowCount stays exact.
        rows.cells.resize(rows.cells.size() - c);  // drop the partial row
        return false;
      }
      rows.cells.push_back(std::move(cell));
    }
  }
}

}  // namespace odbcmodel
