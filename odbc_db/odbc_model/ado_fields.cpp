/*
 * Exposes a Recordset's columns to Automation callers. AdoFields answers Count and Item, and Item
 * makes a new AdoField for one column position and name. Both hold a reference on the Recordset
 * and read its rows() on every call rather than keeping a copy, so a Field's Value follows the
 * Recordset's current row as it moves. A Field records the Recordset's generation when it is made
 * and refuses to read once an Open or a Close has changed it.
 */
#include "odbc_db/odbc_model/ado_fields.h"

#include <algorithm>
#include <array>
#include <new>

#include "odbc_db/odbc_model/ado_errors.h"
#include "odbc_db/odbc_model/ado_recordset.h"
#include "odbc_db/odbc_model/column_variant.h"
#include "odbc_db/odbc_model/dispatch_args.h"
#include "platform/ascii_case.h"

namespace odbcmodel {
namespace {

// DISPID_VALUE makes Item the default member, so Fields(x) and Fields.Item(x) reach the same code.
enum : DISPID { kItem = DISPID_VALUE, kCount = 1 };
constexpr std::array<DispatchObject::Member, 2> kFieldsMembers{
    {{u"Item", kItem}, {u"Count", kCount}}};

enum : DISPID { kValue = DISPID_VALUE, kName = 1 };
constexpr std::array<DispatchObject::Member, 2> kFieldMembers{
    {{u"Value", kValue}, {u"Name", kName}}};

// Decides whether Item's argument is a position or a name. A string such as "2" is not numeric
// here, so it is looked up as a field name.
bool isNumeric(VARTYPE vt) {
  switch (vt & ~VT_BYREF) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DECIMAL:
      return true;
    default:
      return false;
  }
}

}  // namespace

AdoFields::AdoFields(AdoRecordset* recordset) : recordset_(recordset) {}

AdoFields::~AdoFields() = default;

std::span<const DispatchObject::Member> AdoFields::members() const { return kFieldsMembers; }

HRESULT AdoFields::invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                                VARIANT* result) try {
  if (!isGet(flags)) return DISP_E_MEMBERNOTFOUND;
  switch (id) {
    case kItem:
      return item(args, result);
    case kCount: {
      // A closed Recordset answers a Count of 0 instead of kObjectClosed.
      const size_t n = recordset_->isOpen() ? recordset_->rows().columnCount() : 0;
      return setInt32(result, static_cast<int32_t>(n));
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
} catch (...) {
  return E_OUTOFMEMORY;
}

// Item(Index): a field name (any case) or a zero-based position.
HRESULT AdoFields::item(std::span<const VARIANT* const> args, VARIANT* result) {
  if (args.size() != 1 || omitted(args, 0)) return DISP_E_BADPARAMCOUNT;
  if (!recordset_->isOpen()) return kObjectClosed;
  const std::vector<Text>& names = recordset_->rows().names;
  // names.size() stands for "not found", so a negative index and an unmatched name both end at the
  // kItemNotFound check below.
  size_t column = names.size();
  if (isNumeric(args[0]->vt)) {
    int32_t index = -1;
    if (FAILED(argInt32(args[0], index))) return kItemNotFound;
    if (index >= 0) column = static_cast<size_t>(index);
  } else {
    Text name;
    if (FAILED(argText(args[0], name))) return kItemNotFound;
    // The distance from begin is the matched position, or names.size() when nothing matches. With
    // names {"Id","Name"}, "NAME" gives 1 and "Nm" gives 2.
    column = static_cast<size_t>(
        std::find_if(names.begin(), names.end(),
                     [&](const Text& n) { return text::equalsIgnoringAsciiCase(n, name); }) -
        names.begin());
  }
  if (column >= names.size()) return kItemNotFound;
  AdoField* f = new (std::nothrow) AdoField(recordset_.get(), column, names[column]);
  if (f == nullptr) return E_OUTOFMEMORY;
  return setObject(result, ComPtr<IDispatch>::adopt(f));
}

AdoField::AdoField(AdoRecordset* recordset, size_t column, Text name)
    : recordset_(recordset),
      column_(column),
      generation_(recordset->generation()),
      name_(std::move(name)) {}

AdoField::~AdoField() = default;

std::span<const DispatchObject::Member> AdoField::members() const { return kFieldMembers; }

HRESULT AdoField::invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const>,
                               VARIANT* result) try {
  if (!isGet(flags)) return DISP_E_MEMBERNOTFOUND;
  switch (id) {
    case kValue:
      return value(result);
    case kName:
      return setText(result, name_);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
} catch (...) {
  return E_OUTOFMEMORY;
}

// The current row's value; no value at BOF or EOF, nor once the Recordset
// was closed or opened again since this Field was made.
HRESULT AdoField::value(VARIANT* result) {
  // Without the generation check, a Field made before a Close and a later Open would read the new
  // row set by an old column position, which may lie past its last column.
  if (!recordset_->isOpen() || recordset_->generation() != generation_) return kObjectClosed;
  if (!recordset_->hasCurrentRow()) return kNoCurrentRecord;
  const Cell& cell = recordset_->rows().at(recordset_->currentRow(), column_);
  // A null result still passes the open and current-row checks, so such a call reports the same
  // errors as a real read.
  if (result == nullptr) return S_OK;
  return cellToVariant(cell, result);
}

}  // namespace odbcmodel
