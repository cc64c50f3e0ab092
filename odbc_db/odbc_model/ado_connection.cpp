/*
 * Implements an ADODB.Connection dispatch object over one ODBC connection. invokeMember checks the
 * call kind in the flags, then hands each DISPID to open, close, a property helper or the Errors
 * collection. Open and execute first clear the diagnostic log and then run the ODBC step.
 * keepMessages then folds that log into the error list that AdoErrors reads through its connection
 * pointer. The private IID, answered here, lets fromVariant and lastDiagnostics tell these objects
 * from any other dispatch object.
 */
#include "odbc_db/odbc_model/ado_connection.h"

#include <array>
#include <new>

#include "odbc_db/odbc_model/ado_errors.h"
#include "odbc_db/odbc_model/connection_string.h"
#include "odbc_db/odbc_model/dispatch_args.h"
#include "odbc_db/odbc_model/driver_dialect.h"
#include "odbc_db/odbc_model/odbc_model.h"

namespace odbcmodel {

const IID kIidOdbcConnection = {
    0x5d3c1e42, 0x8a6f, 0x4b1d, {0x9e, 0x27, 0x31, 0xc4, 0x0b, 0x7a, 0x55, 0x12}};

namespace {

// The DISPIDs count up from 1 in declaration order, so kErrors is 7; kMembers pairs each one with
// its name for lookup by name.
enum : DISPID {
  kOpen = 1,
  kClose,
  kState,
  kCursorLocation,
  kConnectionTimeout,
  kCommandTimeout,
  kErrors
};

constexpr std::array<DispatchObject::Member, 7> kMembers{{
    {u"Open", kOpen},
    {u"Close", kClose},
    {u"State", kState},
    {u"CursorLocation", kCursorLocation},
    {u"ConnectionTimeout", kConnectionTimeout},
    {u"CommandTimeout", kCommandTimeout},
    {u"Errors", kErrors},
}};

bool validCursorLocation(int32_t v) { return v >= 1 && v <= 3; }  // adUseNone..adUseClient

// Beyond this a Connection keeps no more (nobody may ever clear them).
constexpr size_t kMaxErrors = 256;

// What the driver said, as opposed to a return code without a record, and
// not the truncation notice of a value read in pieces, which is the model's
// own reading and no message.
bool isMessage(const DiagRecord& r) {
  if (r.sqlState.empty() && r.message.empty()) return false;
  // Example: a 01004 record from SQLGetData is skipped, while 01004 from any other call is kept as
  // a message.
  return !(r.call == "SQLGetData" && r.sqlState == "01004");
}

}  // namespace

// The cursor location starts as kUseServer; both timeouts take the defaults the helpers give.
AdoConnection::AdoConnection()
    : connectionTimeout_(defaultConnectionTimeout()), commandTimeout_(defaultCommandTimeout()) {}

HRESULT STDMETHODCALLTYPE AdoConnection::QueryInterface(REFIID riid, void** object) {
  // A null out pointer or any other IID is left for the base QueryInterface to answer.
  if (object != nullptr && IsEqualIID(riid, kIidOdbcConnection)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return DispatchObject::QueryInterface(riid, object);
}

ComPtr<AdoConnection> AdoConnection::fromVariant(const VARIANT* v) {
  if (v == nullptr) return {};
  IUnknown* unknown = nullptr;
  switch (v->vt) {
    case VT_UNKNOWN:
      unknown = v->punkVal;
      break;
    case VT_DISPATCH:
      unknown = v->pdispVal;
      break;
    // By-reference variants are followed one level; a null byref pointer yields no connection.
    case VT_UNKNOWN | VT_BYREF:
      unknown = v->byref != nullptr ? *static_cast<IUnknown**>(v->byref) : nullptr;
      break;
    case VT_DISPATCH | VT_BYREF:
      unknown = v->byref != nullptr ? *static_cast<IDispatch**>(v->byref) : nullptr;
      break;
    default:
      return {};
  }
  void* found = nullptr;
  // Asking for the private IID both checks identity and adds the reference that adopt takes over,
  // so nothing else needs an AddRef.
  if (unknown == nullptr || FAILED(unknown->QueryInterface(kIidOdbcConnection, &found))) {
    return {};
  }
  // Cast back through IDispatch, since QueryInterface stored the IDispatch pointer.
  return ComPtr<AdoConnection>::adopt(static_cast<AdoConnection*>(static_cast<IDispatch*>(found)));
}

std::span<const DispatchObject::Member> AdoConnection::members() const { return kMembers; }

HRESULT AdoConnection::invokeMember(DISPID id, WORD flags, std::span<const VARIANT* const> args,
                                    VARIANT* result) try {
  switch (id) {
    case kOpen:
      // Open and Close answer only a method call; a property get or put on them gives
      // DISP_E_MEMBERNOTFOUND.
      return isCall(flags) ? open(args) : DISP_E_MEMBERNOTFOUND;
    case kClose:
      return isCall(flags) ? close() : DISP_E_MEMBERNOTFOUND;
    case kState:
      return isGet(flags) ? setInt32(result, odbc_.connected() ? 1 : 0) : DISP_E_MEMBERNOTFOUND;
    case kCursorLocation:
      if (isPut(flags)) {
        int32_t v = 0;
        if (args.size() != 1 || FAILED(argInt32(args[0], v))) return DISP_E_TYPEMISMATCH;
        if (!validCursorLocation(v)) return kInvalidArgument;
        cursorLocation_ = v;
        return S_OK;
      }
      return isGet(flags) ? setInt32(result, cursorLocation_) : DISP_E_MEMBERNOTFOUND;
    case kConnectionTimeout:
      // ADO lets it change only while closed: it applies to the next Open.
      return timeoutProperty(connectionTimeout_, false, flags, args, result);
    // CommandTimeout may change while open, and execute passes the current value with each
    // statement.
    case kCommandTimeout:
      return timeoutProperty(commandTimeout_, true, flags, args, result);
    case kErrors:
      return isGet(flags) ? errorsCollection(result) : DISP_E_MEMBERNOTFOUND;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
} catch (...) {
  return E_OUTOFMEMORY;  // what a container can throw here
}

HRESULT AdoConnection::timeoutProperty(int32_t& field, bool writableWhileOpen, WORD flags,
                                       std::span<const VARIANT* const> args, VARIANT* result) {
  if (isPut(flags)) {
    int32_t v = 0;
    if (args.size() != 1 || FAILED(argInt32(args[0], v))) return DISP_E_TYPEMISMATCH;
    if (v < 0) return kInvalidArgument;
    // The value is checked before the state, so a negative value reports kInvalidArgument even on
    // an open connection.
    if (!writableWhileOpen && odbc_.connected()) return kObjectOpen;
    field = v;
    return S_OK;
  }
  return isGet(flags) ? setInt32(result, field) : DISP_E_MEMBERNOTFOUND;
}

HRESULT AdoConnection::errorsCollection(VARIANT* result) {
  // Each get of Errors builds a new collection object, and that object reads errors_ on every call
  // rather than a snapshot.
  AdoErrors* errors = new (std::nothrow) AdoErrors(this);
  if (errors == nullptr) return E_OUTOFMEMORY;
  return setObject(result, ComPtr<IDispatch>::adopt(errors));
}

// ADO's rule: an operation that fails replaces the collection with its own
// messages; one that succeeds adds its warnings and informational messages.
// Every message is the provider's, so Number is ADO's provider error.
void AdoConnection::keepMessages(bool failed) {
  // Example: after two warnings, a failed Open leaves only its own messages, while a successful
  // execute keeps both warnings and adds its own.
  if (failed) errors_.clear();
  for (const DiagRecord& r : log_.records()) {
    // Once 256 records are held, later messages are dropped even on success, until a failure or
    // Clear empties the list.
    if (errors_.size() >= kMaxErrors) break;
    if (!isMessage(r)) continue;
    errors_.push_back(ErrorRecord{kProviderError, r.nativeError, text::fromUtf8(r.sqlState),
                                  r.message, text::fromUtf8(r.call)});
  }
}

// Open(ConnectionString, UserID, Password, Options). Options (16 asks for an
// asynchronous open) is ignored: every Open here completes before it returns.
HRESULT AdoConnection::open(std::span<const VARIANT* const> args) {
  if (odbc_.connected()) return kObjectOpen;
  // The log then holds only this attempt's records, so keepMessages sees nothing older.
  log_.clear();
  Text connectionString, user, password;
  // The connection string is required; an omitted user or password stays empty text.
  if (omitted(args, 0) || FAILED(argText(args[0], connectionString))) return kInvalidArgument;
  if (!omitted(args, 1) && FAILED(argText(args[1], user))) return kInvalidArgument;
  if (!omitted(args, 2) && FAILED(argText(args[2], password))) return kInvalidArgument;
  Text driverString;
  if (!driverConnectionString(connectionString, user, password, dialectOfDriver(connectionString),
                              driverString)) {
    // This record has text, so isMessage keeps it and Errors still explains the refusal.
    log_.add(DiagRecord{"Open", 0, "", 0, u"connection string not accepted"});
    keepMessages(true);
    return kInvalidArgument;
  }
  // The login waits at most connectionTimeout_, which could change only while the connection was
  // closed.
  const bool connected = odbc_.connect(driverString, connectionTimeout_, log_);
  keepMessages(!connected);
  return connected ? S_OK : kProviderError;
}

HRESULT AdoConnection::close() {
  // Closing a connection that is already closed is an error, not a no-op.
  if (!odbc_.connected()) return kObjectClosed;
  odbc_.disconnect();
  return S_OK;
}

HRESULT AdoConnection::execute(TextView statement, BatchResult& out) {
  // Unlike a failed Open, a closed connection returns without touching the log or the Errors list.
  if (!odbc_.connected()) return kInvalidConnection;
  log_.clear();
  const bool ran = odbc_.execute(statement, commandTimeout_, out, log_);
  keepMessages(!ran);
  return ran ? S_OK : kProviderError;
}

Text lastDiagnostics(IDispatch* connection) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = connection;  // borrowed: not cleared below
  // fromVariant adds its own reference, which c releases, so v needs no VariantClear.
  const ComPtr<AdoConnection> c = AdoConnection::fromVariant(&v);
  // Null, or any object that is not one of these connections, gives empty text.
  if (!c) return {};
  return c->diagnostics().describe();
}

}  // namespace odbcmodel
