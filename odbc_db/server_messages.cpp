/*
 * Gathers what a statement left in an ADO Connection's Errors collection into a capped list of
 * DatabaseMessage, falling back on the automation layer's last call error when a failed call added
 * no message. It also takes the CurrentSize and EstimatedPages columns from a recordset's current
 * row, at most once between clears, and classifies the gathered messages as answered, untrusted or
 * silent. collect reads and then empties Errors, so discardEarlier before a statement and collect
 * after it leave only that statement's messages.
 */
#include "odbc_db/server_messages.h"

#include "odbc_db/automation/automation.h"
#include "odbc_db/odbc_model/diag_log.h"

namespace {

// State is a bit set, so only the open bit is tested.
constexpr int64_t kAdStateOpen = 1;  // ObjectStateEnum adStateOpen, a bit of State
// DB_E_ABORTLIMITREACHED: how ADO's own providers number a command timeout.
constexpr int32_t kAdoQueryTimeout = static_cast<int32_t>(0x80040E31);

int64_t integerOf(const ComRef& object, TextView name) {
  FieldValue v;
  automation::getProperty(object, name, {}, v);
  return v.toInteger();
}

Text textOf(const ComRef& object, TextView name) {
  FieldValue v;
  automation::getProperty(object, name, {}, v);
  return v.toText();
}

DatabaseMessage readError(const ComRef& error) {
  DatabaseMessage m;
  m.number = static_cast<int32_t>(integerOf(error, u"Number"));
  m.nativeError = static_cast<int32_t>(integerOf(error, u"NativeError"));
  m.sqlState = textOf(error, u"SQLState");
  m.description = textOf(error, u"Description");
  m.source = textOf(error, u"Source");
  return m;
}

// The named column's value in the current row, when there is one.
bool fieldInteger(const ComRef& fields, TextView name, int64_t& out) {
  ComRef field;
  // A failed lookup, such as a column the row does not have, answers false and leaves out
  // unchanged.
  if (automation::getProperty(fields, u"Item", {FieldValue::text(name)}, field) == 0) return false;
  FieldValue raw;
  if (automation::getProperty(field, u"Value", {}, raw) == 0) return false;
  const FieldValue value = FieldValue::copyResolved(raw.get());
  // An empty or NULL value counts as no value, so a NULL column is never read as 0.
  if (value.type() == VT_EMPTY || value.type() == VT_NULL) return false;
  out = value.toInteger();
  return true;
}

}  // namespace

void ServerMessages::clear() {
  messages_.clear();
  hasShrinkRow_ = false;
  currentPages_ = 0;
  estimatedPages_ = 0;
}

void ServerMessages::discardEarlier(const ComRef& connection) {
  ComRef errors;
  if (automation::getProperty(connection, u"Errors", {}, errors) != 0) {
    automation::callMethod(errors, u"Clear", {});
  }
}

void ServerMessages::collect(const ComRef& connection, int32_t succeeded) {
  // Read before any call below replaces it.
  const automation::CallError failure =
      succeeded != 0 ? automation::CallError{} : automation::lastError();
  // Marks where this call's messages begin, so the fallback below applies only when this call
  // added none.
  const size_t before = messages_.size();
  ComRef errors;
  if (automation::getProperty(connection, u"Errors", {}, errors) != 0) {
    const int64_t count = integerOf(errors, u"Count");
    // Items are read by index from 0 up to Count minus 1, stopping at kMaxMessages; an item that
    // cannot be read is skipped.
    for (int64_t i = 0; i < count && messages_.size() < kMaxMessages; ++i) {
      ComRef error;
      if (automation::getProperty(errors, u"Item", {FieldValue::int32(static_cast<int32_t>(i))},
                                  error) != 0) {
        messages_.push_back(readError(error));
      }
    }
    // Emptying the collection means the next collect sees only errors raised after this point.
    automation::callMethod(errors, u"Clear", {});
  }
  // For example, a failed call with no Errors items but a described failure yields one message
  // carrying the failure's code, description and source, with native error 0 and no SQLSTATE.
  if (succeeded == 0 && messages_.size() == before && !failure.description.empty() &&
      messages_.size() < kMaxMessages) {
    messages_.push_back(
        DatabaseMessage{failure.code, 0, Text(), failure.description, failure.source});
  }
}

// DBCC SHRINKFILE answers one row per file it shrank; the cleanup shrinks one.
void ServerMessages::lookForShrinkRow(const ComRef& recordset) {
  // Only the first row found since the last clear is kept.
  if (hasShrinkRow_) return;
  // A recordset that is not open has no current row to read.
  if ((integerOf(recordset, u"State") & kAdStateOpen) == 0) return;
  ComRef fields;
  if (automation::getProperty(recordset, u"Fields", {}, fields) == 0) return;
  int64_t current = 0;
  int64_t estimated = 0;
  // Both columns must give a value; otherwise nothing is stored and a later recordset may still
  // supply the row.
  if (!fieldInteger(fields, u"CurrentSize", current) ||
      !fieldInteger(fields, u"EstimatedPages", estimated)) {
    return;
  }
  hasShrinkRow_ = true;
  currentPages_ = current;
  estimatedPages_ = estimated;
}

void ServerMessages::add(const std::vector<DatabaseMessage>& more) {
  for (const DatabaseMessage& m : more) {
    // Messages beyond the cap are dropped without notice.
    if (messages_.size() >= kMaxMessages) return;
    messages_.push_back(m);
  }
}

LinkVerdict ServerMessages::linkVerdict() const {
  bool timedOut = false;
  bool lost = false;
  for (const DatabaseMessage& m : messages_) {
    // A timeout shows either as ODBC's HYT00 or as ADO's abort-limit number, since either layer
    // may report it.
    timedOut = timedOut || m.sqlState == u"HYT00" || m.number == kAdoQueryTimeout;
    lost = lost || odbcmodel::meansConnectionLost(text::toUtf8(m.sqlState), m.nativeError);
  }
  // A timeout together with a lost connection reads as a silent server; either one alone leaves
  // the link untrusted.
  if (timedOut && lost) return LinkVerdict::silent;
  if (timedOut || lost) return LinkVerdict::untrusted;
  return LinkVerdict::answered;
}

bool ServerMessages::shrinkRow(int64_t& currentPages, int64_t& estimatedPages) const {
  // The outputs stay unchanged when no row was found.
  if (!hasShrinkRow_) return false;
  currentPages = currentPages_;
  estimatedPages = estimatedPages_;
  return true;
}
