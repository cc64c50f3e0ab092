#pragma once
// ADODB.Errors and ADODB.Error: a Connection's messages from the driver, as
// ADO keeps them. The Errors collection is a live view of its Connection (it
// holds a reference on it); an Error is a copy of one message.
#include <cstdint>

#include "core/com_ptr.h"
#include "odbc_db/automation/dispatch_object.h"
#include "platform/text.h"

namespace odbcmodel {

class AdoConnection;

// One message: ADO's Number (an HRESULT), the driver's native error (the
// server's own number), SQLSTATE, text, and the ODBC call that gave it.
struct ErrorRecord {
  int32_t number = 0;
  int32_t nativeError = 0;
  Text sqlState;
  Text description;
  Text source;
};

class AdoErrors final : public DispatchObject {
 public:
  explicit AdoErrors(AdoConnection* connection);

 protected:
  std::span<const Member> members() const override;
  HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  ~AdoErrors() override;
  HRESULT item(std::span<const VARIANT* const> args, VARIANT* result);

  ComPtr<AdoConnection> connection_;
};

class AdoError final : public DispatchObject {
 public:
  explicit AdoError(ErrorRecord record);

 protected:
  std::span<const Member> members() const override;
  HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  ~AdoError() override = default;

  ErrorRecord record_;
};

}  // namespace odbcmodel
