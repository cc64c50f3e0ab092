#pragma once
// ADODB.Connection over one ODBC connection.
#include <cstdint>
#include <vector>

#include "core/com_ptr.h"
#include "odbc_db/automation/ado_constants.h"
#include "odbc_db/automation/dispatch_object.h"
#include "odbc_db/odbc_model/ado_error_objects.h"
#include "odbc_db/odbc_model/column_value.h"
#include "odbc_db/odbc_model/diag_log.h"
#include "odbc_db/odbc_model/odbc_connection.h"

namespace odbcmodel {

// Answered only by AdoConnection's QueryInterface, so a Recordset can tell
// one of ours from any other object it is handed.
extern const IID kIidOdbcConnection;

class AdoConnection final : public DispatchObject {
 public:
  AdoConnection();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;

  // Our own connection behind `v` (VT_UNKNOWN or VT_DISPATCH, references
  // resolved), or none.
  static ComPtr<AdoConnection> fromVariant(const VARIANT* v);

  // A statement or batch run to its end; kInvalidConnection when closed.
  HRESULT execute(TextView statement, BatchResult& out);

  const DiagLog& diagnostics() const { return log_; }
  // The Errors collection's contents (see keepMessages).
  const std::vector<ErrorRecord>& errors() const { return errors_; }
  void clearErrors() { errors_.clear(); }

 protected:
  std::span<const Member> members() const override;
  HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  ~AdoConnection() override = default;

  HRESULT open(std::span<const VARIANT* const> args);
  HRESULT close();
  HRESULT errorsCollection(VARIANT* result);
  void keepMessages(bool failed);
  HRESULT timeoutProperty(int32_t& field, bool writableWhileOpen, WORD flags,
                          std::span<const VARIANT* const> args, VARIANT* result);

  OdbcConnection odbc_;
  DiagLog log_;
  std::vector<ErrorRecord> errors_;
  int32_t cursorLocation_ = ado::kUseServer;
  int32_t connectionTimeout_;
  int32_t commandTimeout_;
};

}  // namespace odbcmodel
