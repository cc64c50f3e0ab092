#pragma once
// ADODB.Fields and ADODB.Field: views of a Recordset's columns and of the
// value of its current row. Each holds a reference on the Recordset.
#include <cstddef>
#include <cstdint>

#include "core/com_ptr.h"
#include "odbc_db/automation/dispatch_object.h"
#include "platform/text.h"

namespace odbcmodel {

class AdoRecordset;

class AdoFields final : public DispatchObject {
 public:
  explicit AdoFields(AdoRecordset* recordset);

 protected:
  std::span<const Member> members() const override;
  HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  ~AdoFields() override;
  HRESULT item(std::span<const VARIANT* const> args, VARIANT* result);

  ComPtr<AdoRecordset> recordset_;
};

class AdoField final : public DispatchObject {
 public:
  AdoField(AdoRecordset* recordset, size_t column, Text name);

 protected:
  std::span<const Member> members() const override;
  HRESULT invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                       VARIANT* result) override;

 private:
  ~AdoField() override;
  HRESULT value(VARIANT* result);

  ComPtr<AdoRecordset> recordset_;
  size_t column_;
  uint64_t generation_;  // the Recordset's, when this Field was made
  Text name_;
};

}  // namespace odbcmodel
