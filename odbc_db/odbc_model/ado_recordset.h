#pragma once
// ADODB.Recordset with a client-side cursor: Open runs the statement to its
// end and keeps the first row set; moving and reading never touch the server.
// As in ADO, Open answers for the batch's first result and a later
// statement's failure is the answer of the next NextRecordset; every message
// of the batch is in the Connection's Errors once Open has returned.
#include <cstddef>
#include <cstdint>

#include "odbc_db/automation/ado_constants.h"
#include "odbc_db/automation/dispatch_object.h"
#include "odbc_db/odbc_model/column_value.h"

namespace odbcmodel {

class AdoRecordset final : public DispatchObject {
 public:
  AdoRecordset() = default;

  // For Fields and Field (same module, same thread as the Recordset).
  bool isOpen() const { return open_; }
  // Changes with every Open and Close, so a Field made before knows it is stale.
  uint64_t generation() const { return generation_; }
  const RowSet& rows() const { return rows_; }
  // Open and neither at BOF nor at EOF.
  bool hasCurrentRow() const;
  size_t currentRow() const { return static_cast<size_t>(position_); }

 protected:
  std::span<const Member> members() const override;
  HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  ~AdoRecordset() override = default;

  HRESULT open(std::span<const VARIANT* const> args);
  HRESULT close();
  HRESULT moveFirst();
  HRESULT moveNext();
  HRESULT movePrevious();
  HRESULT nextRecordset(VARIANT* result);
  HRESULT fields(VARIANT* result);
  bool bof() const;
  bool eof() const;

  RowSet rows_;
  bool open_ = false;
  // Open succeeded and read the whole batch, even when it left no row set.
  bool batchRead_ = false;
  // A statement after the first failed: NextRecordset says so once.
  bool failureAhead_ = false;
  // -1 is BOF, rows_.rowCount() is EOF.
  std::ptrdiff_t position_ = 0;
  uint64_t generation_ = 0;
  int32_t cursorLocation_ = ado::kUseServer;
};

}  // namespace odbcmodel
