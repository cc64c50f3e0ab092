#pragma once
// The checks of what the tool reads to say why a step did not do what was hoped: the
// server's messages (through the Connection's Errors), DBCC SHRINKFILE's row, and the
// workflow's three diagnosis queries, run by the workflow's own Diagnosis on the scratch
// database.
#include <string>

#include "db_check/checks.h"

namespace dbcheck {

// What the cleanup check's batch answered, read straight after it.
bool checkCleanupMessages(CheckState& s, std::string& seen);
// A query of a table that is not there answers 0 and its 208 arrives.
bool checkFailedStatement(CheckState& s, std::string& seen);
// The state query: the recovery model as sys.databases lists it, and a reuse wait.
bool checkDatabaseState(CheckState& s, std::string& seen);
// A transaction the check holds on a connection of its own is named by its session id,
// and no longer once it is rolled back.
bool checkOpenTransaction(CheckState& s, std::string& seen);
// The backup history of the scratch database: one row, NULL.
bool checkLastLogBackup(CheckState& s, std::string& seen);

}  // namespace dbcheck
