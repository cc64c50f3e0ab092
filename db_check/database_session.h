#pragma once
// One connection pool and the one record set that runs every statement on it, as the
// tool's main window holds them, driven through the workflow's own adapter.
#include <cstdint>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "platform/text.h"
#include "shell/database/odbc_database.h"

namespace dbcheck {

struct DatabaseSession {
  rg_ShuJuKu_ODBCShuJuKu connection;
  rg_ShuJuKu_ODBCJiLuJi recordSet;
  OdbcDatabase db{connection, recordSet};
};

struct FileRow {
  Text name;
  int64_t pages = 0;
};

// What the size report reads, step for step as the tool's report does: query, moveFirst,
// name and size, moveNext, name and size; then one more moveNext, which must find no third
// row; then close.
struct ReportRows {
  int32_t queried = 0;
  FileRow data;
  FileRow log;
  bool thirdRow = false;
};

ReportRows readReport(DatabaseOperations& db, const Text& query);

// One database's row in sys.databases.
struct Listing {
  int32_t queried = 0;
  bool listed = false;
  Text recoveryModel;  // recovery_model_desc: SIMPLE, FULL, BULK_LOGGED
};

Listing readListing(DatabaseOperations& db, const Text& query, const Text& database);

}  // namespace dbcheck
