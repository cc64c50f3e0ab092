#include "odbc_db/odbc_model/ado_recordset.h"

#include <array>
#include <new>

#include "odbc_db/odbc_model/ado_connection.h"
#include "odbc_db/odbc_model/ado_errors.h"
#include "odbc_db/odbc_model/ado_fields.h"
#include "odbc_db/odbc_model/dispatch_args.h"

namespace odbcmodel {
namespace {

enum : DISPID {
  kFields = DISPID_VALUE,  // the default member, as in ADO
  kOpen = 1,
  kClose,
  kMoveFirst,
  kMoveNext,
  kMovePrevious,
  kNextRecordset,
  kState,
  kBof,
  kEof,
  kCursorLocation,
};

constexpr std::array<DispatchObject::Member, 11> kMembers{{
    {u"Fields", kFields},
    {u"Open", kOpen},
    {u"Close", kClose},
    {u"MoveFirst", kMoveFirst},
    {u"MoveNext", kMoveNext},
    {u"MovePrevious", kMovePrevious},
    {u"NextRecordset", kNextRecordset},
    {u"State", kState},
    {u"BOF", kBof},
    {u"EOF", kEof},
    {u"CursorLocation", kCursorLocation},
}};

}  // namespace

std::span<const DispatchObject::Member> AdoRecordset::members() const { return kMembers; }

bool AdoRecordset::bof() const { return rows_.rowCount() == 0 || position_ < 0; }

bool AdoRecordset::eof() const {
  return rows_.rowCount() == 0 || position_ >= static_cast<std::ptrdiff_t>(rows_.rowCount());
}

bool AdoRecordset::hasCurrentRow() const { return open_ && !bof() && !eof(); }

HRESULT AdoRecordset::invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                                   VARIANT* result) try {
  switch (id) {
    case kOpen:
      return isCall(flags) ? open(args) : DISP_E_MEMBERNOTFOUND;
    case kClose:
      return isCall(flags) ? close() : DISP_E_MEMBERNOTFOUND;
    case kMoveFirst:
      return isCall(flags) ? moveFirst() : DISP_E_MEMBERNOTFOUND;
    case kMoveNext:
      return isCall(flags) ? moveNext() : DISP_E_MEMBERNOTFOUND;
    case kMovePrevious:
      return isCall(flags) ? movePrevious() : DISP_E_MEMBERNOTFOUND;
    case kNextRecordset:
      return isGet(flags) ? nextRecordset(result) : DISP_E_MEMBERNOTFOUND;
    case kFields:
      return isGet(flags) ? fields(result) : DISP_E_MEMBERNOTFOUND;
    case kState:
      return isGet(flags) ? setInt32(result, open_ ? 1 : 0) : DISP_E_MEMBERNOTFOUND;
    case kBof:
    case kEof:
      if (!isGet(flags)) return DISP_E_MEMBERNOTFOUND;
      if (!open_) return kObjectClosed;
      return setBool(result, id == kBof ? bof() : eof());
    case kCursorLocation:
      if (isPut(flags)) {
        int32_t v = 0;
        if (args.size() != 1 || FAILED(argInt32(args[0], v))) return DISP_E_TYPEMISMATCH;
        if (v < 1 || v > 3) return kInvalidArgument;
        if (open_) return kObjectOpen;
        cursorLocation_ = v;
        return S_OK;
      }
      return isGet(flags) ? setInt32(result, cursorLocation_) : DISP_E_MEMBERNOTFOUND;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
} catch (...) {
  return E_OUTOFMEMORY;  // what a container can throw here
}

// Open(Source, ActiveConnection, CursorType, LockType, Options). Every
// cursor here is client-side and read-only, whatever the last three ask; the
// CursorLocation value is only kept.
HRESULT AdoRecordset::open(std::span<const VARIANT* const> args) {
  if (open_) return kObjectOpen;
  Text source;
  if (omitted(args, 0) || FAILED(argText(args[0], source))) return kInvalidArgument;
  const ComPtr<AdoConnection> connection =
      AdoConnection::fromVariant(omitted(args, 1) ? nullptr : args[1]);
  if (!connection) return kInvalidConnection;

  BatchResult batch;
  const HRESULT hr = connection->execute(source, batch);
  ++generation_;
  batchRead_ = false;
  failureAhead_ = false;
  if (FAILED(hr) && !batch.firstResultSucceeded) return hr;
  batchRead_ = true;
  failureAhead_ = FAILED(hr);
  position_ = 0;
  // A batch that returns no rows leaves the Recordset closed, as in ADO.
  open_ = batch.hasRowSet;
  rows_ = open_ ? std::move(batch.rowSet) : RowSet{};
  return S_OK;
}

HRESULT AdoRecordset::close() {
  if (!open_) return kObjectClosed;
  open_ = false;
  batchRead_ = false;
  failureAhead_ = false;
  rows_ = RowSet{};
  ++generation_;
  return S_OK;
}

HRESULT AdoRecordset::moveFirst() {
  if (!open_) return kObjectClosed;
  if (rows_.rowCount() == 0) return kNoCurrentRecord;
  position_ = 0;
  return S_OK;
}

HRESULT AdoRecordset::moveNext() {
  if (!open_) return kObjectClosed;
  if (eof()) return kNoCurrentRecord;
  ++position_;  // from the last row onto EOF without error
  return S_OK;
}

HRESULT AdoRecordset::movePrevious() {
  if (!open_) return kObjectClosed;
  if (bof()) return kNoCurrentRecord;
  --position_;  // from the first row onto BOF without error
  return S_OK;
}

// Open has already read every result of the batch, so there is never a next
// one: Nothing, as ADO answers at the end of a batch. A failure of a later
// statement comes first, as ADO reports it on the step that reaches it.
HRESULT AdoRecordset::nextRecordset(VARIANT* result) {
  if (!open_ && !batchRead_) return kObjectClosed;
  if (failureAhead_) {
    failureAhead_ = false;
    return kProviderError;
  }
  return setObject(result, {});
}

HRESULT AdoRecordset::fields(VARIANT* result) {
  AdoFields* f = new (std::nothrow) AdoFields(this);
  if (f == nullptr) return E_OUTOFMEMORY;
  return setObject(result, ComPtr<IDispatch>::adopt(f));
}

}  // namespace odbcmodel
