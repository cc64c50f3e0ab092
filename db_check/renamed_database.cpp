/*
 * Connect, query and execute pass their text through withDatabase with scratch_ before forwarding,
 * so the database named in connect is renamed as well.
 */
#include "db_check/renamed_database.h"

#include "db_check/scratch_texts.h"

namespace dbcheck {

int32_t RenamedDatabase::connect(const Text& server, const Text& database, const Text& user,
                                 const Text& password) {
  return database_.connect(server, withDatabase(database, scratch_), user, password);
}

int32_t RenamedDatabase::query(const Text& statement) {
  return database_.query(withDatabase(statement, scratch_));
}

int32_t RenamedDatabase::execute(const Text& statement) {
  return database_.execute(withDatabase(statement, scratch_));
}

}  // namespace dbcheck
