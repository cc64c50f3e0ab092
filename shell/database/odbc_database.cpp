#include "shell/database/odbc_database.h"

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"

int32_t OdbcDatabase::connect(const Text& server, const Text& database, const Text& user,
                              const Text& password) {
  return connection_.connect(server, database, user, password);
}

int32_t OdbcDatabase::query(const Text& statement) {
  return recordSet_.query(statement, &connection_);
}

int32_t OdbcDatabase::execute(const Text& statement) {
  return recordSet_.execute(statement, &connection_);
}

int32_t OdbcDatabase::close() { return recordSet_.close(); }
int32_t OdbcDatabase::moveFirst() { return recordSet_.moveFirst(); }
int32_t OdbcDatabase::moveNext() { return recordSet_.moveNext(); }

Text OdbcDatabase::fieldText(const Text& name) { return recordSet_.fieldValue(name).toText(); }

int64_t OdbcDatabase::fieldInteger(const Text& name) { return recordSet_.fieldInteger(name); }

// Not gathered yet: the database classes keep no messages so far.
std::vector<ServerMessage> OdbcDatabase::lastMessages() { return {}; }
bool OdbcDatabase::lastShrinkRow(int64_t&, int64_t&) { return false; }
