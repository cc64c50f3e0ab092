/*
 * Forwards each DatabaseOperations call to connection_ or recordSet_ and records which of connect,
 * query or execute ran last. That record decides whose messages lastMessages reports and whether
 * lastShrinkRow answers at all. close, moveFirst, moveNext and the field reads leave it unchanged,
 * so messages read after them still belong to the last connect, query or execute.
 */
#include "shell/database/odbc_database.h"

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"

int32_t OdbcDatabase::connect(const Text& server, const Text& database, const Text& user,
                              const Text& password) {
  // Set before the call, so even a failed connect makes lastMessages read the connection's
  // messages.
  lastCall_ = LastCall::connect;
  return connection_.connect(server, database, user, password);
}

int32_t OdbcDatabase::query(const Text& statement) {
  lastCall_ = LastCall::query;
  // The record set runs the statement over connection_; its result code comes back unchanged.
  return recordSet_.query(statement, &connection_);
}

int32_t OdbcDatabase::execute(const Text& statement) {
  lastCall_ = LastCall::execute;
  return recordSet_.execute(statement, &connection_);
}

int32_t OdbcDatabase::close() { return recordSet_.close(); }
int32_t OdbcDatabase::moveFirst() { return recordSet_.moveFirst(); }
int32_t OdbcDatabase::moveNext() { return recordSet_.moveNext(); }

Text OdbcDatabase::fieldText(const Text& name) { return recordSet_.fieldValue(name).toText(); }

int64_t OdbcDatabase::fieldInteger(const Text& name) { return recordSet_.fieldInteger(name); }

// The server's own number is ADO's NativeError; ADO's Number is an HRESULT
// that says little more than "the provider reported an error".
std::vector<ServerMessage> OdbcDatabase::lastMessages() {
  // With no connect, query or execute yet, there is nothing to report.
  if (lastCall_ == LastCall::none) return {};
  const std::vector<DatabaseMessage>& kept =
      lastCall_ == LastCall::connect ? connection_.lastMessages() : recordSet_.lastMessages();
  std::vector<ServerMessage> out;
  out.reserve(kept.size());
  // Each message is copied field by field: native error, SQL state, description.
  for (const DatabaseMessage& m : kept) out.push_back({m.nativeError, m.sqlState, m.description});
  return out;
}

bool OdbcDatabase::lastShrinkRow(int64_t& currentPages, int64_t& estimatedPages) {
  // A shrink row belongs only to an execute; after a query or connect, false comes back and both
  // outputs are left untouched.
  if (lastCall_ != LastCall::execute) return false;
  return recordSet_.lastShrinkRow(currentPages, estimatedPages);
}
