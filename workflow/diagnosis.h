#pragma once
// The server's own account of why a log is held, read with the three fixed
// queries of workflow_texts.h (kStateQuery, kOpenTransactionQuery,
// kLastLogBackupQuery). Each is sent at most once per step, when first asked
// for, and leaves the record set closed. The workflow asks only after a failed
// step or about a log of 50 MB or more, so a normal run sends none.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "workflow/database_operations.h"

// Values as the server gave them (blanks included).
struct DatabaseState {
  bool read = false;
  Text recoveryModel;  // recovery_model_desc: FULL, SIMPLE, BULK_LOGGED
  Text logReuseWait;   // log_reuse_wait_desc: NOTHING, LOG_BACKUP, ACTIVE_TRANSACTION, ...
};

struct OpenTransaction {
  bool read = false;   // the query answered
  bool found = false;  // and named a transaction
  int64_t sessionId = 0;
  Text login;
  Text host;
  Text program;
  Text beginTime;  // "yyyy-mm-dd hh:mi:ss", the server's local time
  int64_t ageSeconds = 0;
};

struct LastLogBackup {
  bool read = false;
  Text finished;  // "yyyy-mm-dd hh:mi:ss"; empty: the database never had one
};

// A query that failed, or that gave no row where one was due.
struct FailedQuery {
  bool noRow = false;
  std::vector<ServerMessage> messages;
};

class Diagnosis {
 public:
  // Every message of every query is also added to `journal`.
  Diagnosis(DatabaseOperations& database, std::vector<ServerMessage>& journal)
      : database_(database), journal_(journal) {}

  const DatabaseState& state();
  const OpenTransaction& openTransaction();
  const LastLogBackup& lastLogBackup();
  // The first query of this step that failed; the list tells at most one.
  const std::optional<FailedQuery>& firstFailure() const { return firstFailure_; }

 private:
  enum class Rows { one, zeroOrOne };
  enum class Answer { failed, noRow, row };
  // Sends `statement` and moves to its first row; on `row` the caller reads
  // the row's fields. The caller closes.
  Answer ask(TextView statement, Rows rows);

  DatabaseOperations& database_;
  std::vector<ServerMessage>& journal_;
  std::optional<DatabaseState> state_;
  std::optional<OpenTransaction> openTransaction_;
  std::optional<LastLogBackup> lastLogBackup_;
  std::optional<FailedQuery> firstFailure_;
};
