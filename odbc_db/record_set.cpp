#include "odbc_db/record_set.h"

#include "odbc_db/automation/ado_constants.h"
#include "odbc_db/automation/automation.h"
#include "odbc_db/connection.h"
#include "odbc_db/result_object.h"
#include "platform/ascii_case.h"

namespace {

constexpr int32_t kModeNone = 0;
constexpr int32_t kModeQuery = 1;
constexpr int32_t kModeExecute = 2;

// Bounds on stepping through a batch's results: a connection that died in the
// middle of a batch fails every step and never reports the end.
constexpr int32_t kMaxResults = 10000;
constexpr int32_t kMaxFailuresInARow = 16;

// execute runs no query: its first six characters, ASCII letters folded to
// small ones and nothing trimmed, must not read "select".
bool startsWithSelect(const Text& statement) {
  return text::startsWithIgnoringAsciiCase(statement, u"select");
}

}  // namespace

const ClassInfo rg_ShuJuKu_ODBCJiLuJi::kClassInfo{"rg_ShuJuKu_ODBCJiLuJi", &ObjectBase::kClassInfo};

rg_ShuJuKu_ODBCJiLuJi::~rg_ShuJuKu_ODBCJiLuJi() {
  markBeingDestroyed();
  selfLink_.close();
  // Then `recordset` and `connection` are released, never closed: a query
  // still open is simply let go.
}

// Made on first need, on the thread that runs the statement, and made again
// after one that could not be had: a failed creation fails that statement only.
int32_t rg_ShuJuKu_ODBCJiLuJi::holdRecordset() {
  if (!recordset_.empty()) return 1;
  return automation::createObject(u"ADODB.recordset", recordset_);
}

int32_t rg_ShuJuKu_ODBCJiLuJi::borrow(rg_ShuJuKu_ODBCShuJuKu* db) {
  if (heldConnection_ != 0) return 1;
  if (db == nullptr || db->isNullObject()) return 0;
  rg_ShuJuKu_ShiFouChengGong result;
  // Replaces the connection held before, also by the empty reference.
  db->takeConnection(connection_, result);
  if (result.success == 0) {
    mode_ = kModeNone;
    serverMessages_.add(db->lastTakeMessages());  // why none could be had
    return 0;
  }
  // Straight back to the pool's tail; our own reference serves the statement.
  db->returnConnection(connection_);
  return 1;
}

int32_t rg_ShuJuKu_ODBCJiLuJi::openStatement(const Text& statement) {
  if (holdRecordset() == 0) return 0;
  const FieldValue source = FieldValue::text(statement);
  const FieldValue activeConnection = FieldValue::unknown(connection_);
  ServerMessages::discardEarlier(connection_);
  automation::setProperty(recordset_, u"CursorLocation", FieldValue::int32(ado::kUseClient));
  const int32_t opened = automation::callMethod(
      recordset_, u"Open",
      {source, activeConnection, FieldValue::int32(ado::kUnspecified),
       FieldValue::int32(ado::kUnspecified), FieldValue::int32(ado::kUnspecified)});
  serverMessages_.collect(connection_, opened);
  return opened;
}

// ADO hands out a batch one result at a time, and a statement whose result was
// never fetched may never run (closing early cancels the rest of the batch).
// Step to the end; a step that fails is a statement that failed. The odbc
// backend has read every result in Open and answers Nothing at once (after
// one failure when a statement after the first failed).
int32_t rg_ShuJuKu_ODBCJiLuJi::stepThroughResults() {
  int32_t allSucceeded = 1;
  int32_t failuresInARow = 0;
  ComRef current = recordset_;
  for (int32_t step = 0; step < kMaxResults; ++step) {
    ComRef next;
    const int32_t stepped = automation::callMethod(current, u"NextRecordset", {}, next);
    serverMessages_.collect(connection_, stepped);
    if (stepped == 0) {
      allSucceeded = 0;
      if (++failuresInARow == kMaxFailuresInARow) return 0;
      continue;
    }
    failuresInARow = 0;
    if (next.empty()) return allSucceeded;
    serverMessages_.lookForShrinkRow(next);
    current = next;
  }
  return 0;
}

void rg_ShuJuKu_ODBCJiLuJi::tellPool(rg_ShuJuKu_ODBCShuJuKu* db) const {
  if (db != nullptr && !db->isNullObject()) db->noteStatement(connection_, serverMessages_);
}

int32_t rg_ShuJuKu_ODBCJiLuJi::query(const Text& statement, rg_ShuJuKu_ODBCShuJuKu* db) {
  serverMessages_.clear();
  mode_ = kModeQuery;
  // Nothing is sent without a Recordset, so the pool hears of none.
  if (borrow(db) == 0 || holdRecordset() == 0) return 0;
  const int32_t opened = openStatement(statement);
  tellPool(db);
  // Before the first row: the caller positions with moveFirst or moveNext.
  if (opened != 0) automation::callMethod(recordset_, u"MovePrevious", {});
  return opened;
}

int32_t rg_ShuJuKu_ODBCJiLuJi::execute(const Text& statement, rg_ShuJuKu_ODBCShuJuKu* db) {
  serverMessages_.clear();
  mode_ = kModeExecute;
  if (borrow(db) == 0) return 0;
  if (startsWithSelect(statement)) {
    mode_ = kModeNone;
    return 0;
  }
  if (holdRecordset() == 0) return 0;
  if (openStatement(statement) == 0) {
    tellPool(db);
    return 0;
  }
  // The odbc backend shows DBCC's rows here: it read the whole batch in Open.
  serverMessages_.lookForShrinkRow(recordset_);
  const int32_t stepped = stepThroughResults();
  tellPool(db);
  // ADO: once NextRecordset has been called on a Recordset, an Open that sets
  // its ActiveConnection again fails, so the next statement would fail. Let
  // go of it (with whatever results it could not step past); the next
  // statement gets a fresh one.
  recordset_.clear();
  return stepped;
}

int32_t rg_ShuJuKu_ODBCJiLuJi::close() {
  const int32_t noted = mode_;
  mode_ = kModeNone;
  if (noted == kModeExecute) return 1;
  return automation::callMethod(recordset_, u"Close", {});
}

int32_t rg_ShuJuKu_ODBCJiLuJi::moveFirst() {
  return automation::callMethod(recordset_, u"MoveFirst", {});
}

int32_t rg_ShuJuKu_ODBCJiLuJi::moveNext() {
  return automation::callMethod(recordset_, u"MoveNext", {});
}

rg_ODBCShuJuKuZiDuanJiGeLei rg_ShuJuKu_ODBCJiLuJi::fields() {
  ComRef collection;
  automation::getProperty(recordset_, u"Fields", {}, collection);
  return rg_ODBCShuJuKuZiDuanJiGeLei(collection);
}

FieldValue rg_ShuJuKu_ODBCJiLuJi::fieldValue(const Text& name) {
  // No step is skipped after a failure: a call through an empty reference
  // fails quietly, so any failure leaves the value empty.
  const rg_ODBCShuJuKuZiDuanJiGeLei collection = fields();
  const rg_ODBCShuJuKuZiDuanLei field = collection.item(name);
  FieldValue value = field.value();
  return value;  // the field goes first, then the collection
}

int64_t rg_ShuJuKu_ODBCJiLuJi::fieldInteger(const Text& name) {
  return fieldValue(name).toInteger();
}

int32_t rg_ShuJuKu_ODBCJiLuJi::assignFrom(const ObjectBase& other) {
  const auto* o = dynamic_cast<const rg_ShuJuKu_ODBCJiLuJi*>(&other);
  if (o == nullptr) return 0;
  if (o == this) return 1;
  copyBaseState(*o);
  connection_ = o->connection_;
  recordset_ = o->recordset_;
  heldConnection_ = o->heldConnection_;
  mode_ = o->mode_;
  serverMessages_ = o->serverMessages_;
  return 1;
}

void rg_ShuJuKu_ODBCJiLuJi::load(ByteStream& in) {
  in.readInt32(heldConnection_);
  in.readInt32(mode_);
}

void rg_ShuJuKu_ODBCJiLuJi::save(ByteStream& out) const {
  out.writeInt32(heldConnection_);
  out.writeInt32(mode_);
}
