#pragma once
// A scripted, in-memory ADO for the database classes' unit tests: Connection,
// Recordset, Fields and Field objects built on DispatchObject and handed to
// the automation layer through its test factory. Every call that reaches one
// of them is logged, so tests count and inspect calls instead of guessing.
// The Recordset follows ADO's state rules (Open on an open Recordset fails,
// Close on a closed one fails, MovePrevious from the first row goes to BOF, a
// field read at BOF/EOF fails, ...). NextRecordset hands out each further
// result in a separate Recordset, and, as ADO documents for separate objects,
// an Open (which sets ActiveConnection) on a Recordset on which NextRecordset
// was called fails. A Connection keeps what its Open, and the statements run
// on it, left in its Errors collection, by ADO's rule: a call that fails
// replaces the collection, one that succeeds adds its messages. A failed call
// raises as ADO does: DISP_E_EXCEPTION with an EXCEPINFO whose description is
// the first Error it left, or `exceptionText` when it left none.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/com_ref.h"
#include "odbc_db/automation/field_value.h"

namespace fakeado {

// One argument as the fake object received it; objects are noted by their id
// only, so the log keeps no references.
struct Arg {
  VARTYPE type = VT_EMPTY;
  FieldValue value;   // scalars and texts
  int objectId = -1;  // VT_UNKNOWN / VT_DISPATCH: the fake object's id
};

struct Call {
  std::string kind;  // "Connection", "Recordset", "Fields", "Field"
  int id = 0;        // creation index within its kind
  std::string member;
  bool put = false;
  std::vector<Arg> args;
};

using Row = std::vector<std::pair<Text, FieldValue>>;

// What NextRecordset answers, step by step: a result (in a new Recordset; with
// `rows` an open one holding stepRows) or a failure (the same Recordset may be
// asked again); after the list, Nothing (or, with failForever, a failure on
// every further call).
enum class Step { result, rows, failure };

// One Error object of Connection.Errors.
struct Error {
  int32_t number = static_cast<int32_t>(0x80004005);  // ADO's provider error
  int32_t nativeError = 0;
  Text sqlState;
  Text description;
  Text source = u"ODBC provider";
};

class FakeAdo {
 public:
  FakeAdo();   // installs itself as the automation test factory
  ~FakeAdo();  // removes itself
  FakeAdo(const FakeAdo&) = delete;
  FakeAdo& operator=(const FakeAdo&) = delete;

  // --- Script ---
  // Connection.Open of the connection with this creation index succeeds?
  std::function<bool(int connectionId)> openSucceeds = [](int) { return true; };
  // Creating the Connection with this creation index (and every later one) is
  // refused, as when the class can't be had; -1: never.
  int refuseConnectionsFrom = -1;
  // The CreateObject("ADODB.Recordset") with this index (counted from 0; the
  // Recordsets NextRecordset hands out don't count) is refused, that one only;
  // -1: none.
  int refuseRecordsetCreation = -1;
  // Recordset.Open of this statement fails?
  std::function<bool(const Text&)> statementFails = [](const Text&) { return false; };
  // Rows of every statement that returns rows (statements starting "select").
  std::vector<Row> rows;
  // Rows of the first result of any other statement, which then leaves the
  // Recordset open (as the odbc backend shows a batch's first result with
  // columns); empty: it leaves the Recordset closed.
  std::vector<Row> batchRows;
  std::vector<Step> nextSteps;
  // The rows of a Step::rows result.
  std::vector<Row> stepRows;
  // What Connection.Open of the connection with this creation index leaves in
  // its Errors.
  std::function<std::vector<Error>(int connectionId)> openErrors = [](int) {
    return std::vector<Error>();
  };
  // What Recordset.Open of this statement leaves in its Connection's Errors.
  std::function<std::vector<Error>(const Text&)> statementErrors = [](const Text&) {
    return std::vector<Error>();
  };
  // What each NextRecordset step of nextSteps leaves, by its index.
  std::vector<std::vector<Error>> stepErrors;
  // The description a failure that left no Error raises with.
  Text exceptionText;
  bool failForever = false;
  // The statements that nextSteps and failForever script; the others are read
  // to their end at once.
  std::function<bool(const Text&)> stepsApplyTo = [](const Text&) { return true; };
  // Fields.Item hands out one Field object per name (as some providers do).
  bool sameFieldObject = false;

  // --- Observations ---
  std::vector<Call> calls;
  // Statements whose Recordset.Open succeeded, in order.
  std::vector<Text> opened;
  int count(const std::string& kind, const std::string& member) const;
  std::vector<const Call*> callsTo(const std::string& kind, const std::string& member) const;
  // Every Connection and Recordset made, in creation order (the fake's own references).
  const std::vector<ComRef>& connections() const { return connections_; }
  const std::vector<ComRef>& recordsets() const { return recordsets_; }
  // The messages in a Connection's Errors right now.
  static std::vector<Error> errorsOf(const ComRef& connection);
  // The id of a fake object behind a reference (-1 when none).
  static int idOf(const ComRef& r);
  // The reference count of a fake object.
  static unsigned long references(const ComRef& r);
  // Fields and Field objects alive right now.
  int liveFieldObjects() const { return liveFieldObjects_; }

  // Used by the fake objects.
  void log(Call call) { calls.push_back(std::move(call)); }
  // A Recordset made by NextRecordset, kept and numbered with the others.
  ComRef& addRecordset(ComRef recordset) { return recordsets_.emplace_back(std::move(recordset)); }
  int recordsetCount() const { return static_cast<int>(recordsets_.size()); }
  int& liveFieldObjectsCounter() { return liveFieldObjects_; }

 private:
  static int32_t factory(void* context, TextView progId, ComRef& out);

  std::vector<ComRef> connections_;
  std::vector<ComRef> recordsets_;
  int liveFieldObjects_ = 0;
  int recordsetCreations_ = 0;  // CreateObject("ADODB.Recordset") calls, refused ones too
};

}  // namespace fakeado
