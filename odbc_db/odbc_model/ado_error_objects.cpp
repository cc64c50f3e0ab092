/*
 * Serves a connection's kept error records to automation callers. AdoErrors answers Item, Count
 * and Clear from the connection's live list. Item wraps one record in an AdoError, whose fields
 * are read-only properties.
 */
#include "odbc_db/odbc_model/ado_error_objects.h"

#include <array>
#include <new>

#include "odbc_db/odbc_model/ado_connection.h"
#include "odbc_db/odbc_model/ado_errors.h"
#include "odbc_db/odbc_model/dispatch_args.h"

namespace odbcmodel {
namespace {

// Item is DISPID_VALUE, so a default-member call such as Errors(0) reaches it.
enum : DISPID { kItem = DISPID_VALUE, kCount = 1, kClear };
constexpr std::array<DispatchObject::Member, 3> kErrorsMembers{
    {{u"Item", kItem}, {u"Count", kCount}, {u"Clear", kClear}}};

enum : DISPID { kDescription = DISPID_VALUE, kNumber = 1, kNativeError, kSqlState, kSource };
constexpr std::array<DispatchObject::Member, 5> kErrorMembers{{
    {u"Description", kDescription},
    {u"Number", kNumber},
    {u"NativeError", kNativeError},
    {u"SQLState", kSqlState},
    {u"Source", kSource},
}};

}  // namespace

AdoErrors::AdoErrors(AdoConnection* connection) : connection_(connection) {}

AdoErrors::~AdoErrors() = default;

std::span<const DispatchObject::Member> AdoErrors::members() const { return kErrorsMembers; }

HRESULT AdoErrors::invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                                VARIANT* result) try {
  switch (id) {
    case kItem:
      return isGet(flags) ? item(args, result) : DISP_E_MEMBERNOTFOUND;
    case kCount:
      if (!isGet(flags)) return DISP_E_MEMBERNOTFOUND;
      // Count reads the live list, so it follows every later Open, execute or Clear.
      return setInt32(result, static_cast<int32_t>(connection_->errors().size()));
    case kClear:
      if (!isCall(flags)) return DISP_E_MEMBERNOTFOUND;
      connection_->clearErrors();
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
} catch (...) {
  return E_OUTOFMEMORY;  // what a container can throw here
}

// Item(Index): a zero-based position, as in ADO.
HRESULT AdoErrors::item(std::span<const VARIANT* const> args, VARIANT* result) {
  // A missing index is a parameter-count error, while an index that is not an integer or is out of
  // range gives kItemNotFound.
  if (args.size() != 1 || omitted(args, 0)) return DISP_E_BADPARAMCOUNT;
  int32_t index = -1;
  if (FAILED(argInt32(args[0], index))) return kItemNotFound;
  const auto& errors = connection_->errors();
  // Example: with 3 records, 0 to 2 are valid, and 3 or -1 gives kItemNotFound.
  if (index < 0 || static_cast<size_t>(index) >= errors.size()) return kItemNotFound;
  // The AdoError gets its own copy of the record, so its values outlast Clear or a later failure.
  AdoError* e = new (std::nothrow) AdoError(errors[static_cast<size_t>(index)]);
  if (e == nullptr) return E_OUTOFMEMORY;
  return setObject(result, ComPtr<IDispatch>::adopt(e));
}

AdoError::AdoError(ErrorRecord record) : record_(std::move(record)) {}

std::span<const DispatchObject::Member> AdoError::members() const { return kErrorMembers; }

HRESULT AdoError::invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const>,
                               VARIANT* result) {
  // Every property is read-only; a put or a method call on any of them gives
  // DISP_E_MEMBERNOTFOUND.
  if (!isGet(flags)) return DISP_E_MEMBERNOTFOUND;
  switch (id) {
    case kDescription:
      return setText(result, record_.description);
    case kNumber:
      return setInt32(result, record_.number);
    case kNativeError:
      return setInt32(result, record_.nativeError);
    case kSqlState:
      return setText(result, record_.sqlState);
    case kSource:
      return setText(result, record_.source);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace odbcmodel
