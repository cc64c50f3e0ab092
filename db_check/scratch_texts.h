#pragma once
// The statements the check sends. Every text the tool itself sends is taken from the
// tool's own (workflow_texts.h) with the tool's database name replaced by the scratch
// database's, so the check runs the tool's very batch and query.
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace dbcheck {

// "kestrun_check_" and 16 random hexadecimal digits: a plain identifier that needs no
// brackets, as the tool's batch writes its database name without them.
Text randomScratchName();

// `toolText` with every spelling of the tool's database name (Maroveldb, MarovelDB:
// SQL Server compares names without regard to case) replaced by `database`.
Text withDatabase(TextView toolText, TextView database);

// The statements of a batch whose statements each end with ';' and hold none inside.
std::vector<Text> statementsOf(TextView batch);
Text batchOf(const std::vector<Text>& statements);

struct ScratchTexts {
  Text database;  // the scratch database
  Text logFile;   // its log file's logical name, <database>_log
  // CREATE DATABASE, then FULL recovery (SQL Server Express makes new databases SIMPLE).
  Text create;
  // One row (name, recovery_model_desc) while the database exists.
  Text listing;
  // The tool's report query, its cleanup batch and its restore of FULL after a failure.
  Text reportQuery;
  Text cleanupBatch;
  Text restoreFull;
  // The cleanup batch with a statement failing with class 16 right after the switches to
  // SIMPLE: RAISERROR lets the batch go on (back to FULL), THROW ends it (left SIMPLE).
  Text batchThatGoesOn;
  Text batchThatStops;
  // Ends every other connection to it (the pool's, or the check's own after Ctrl+C, a
  // transaction still held on one included), then drops it.
  Text drop;
  // A query of a table that is not there: SQL Server answers 208.
  Text missingTable;
  // On a connection to the scratch database: a transaction that has written there (its
  // begin time is set at the first write, not at BEGIN TRAN), that connection's session id
  // as column `spid`, and the end of that transaction.
  Text holdTransaction;
  Text sessionId;
  Text rollBack;

  // Grows the log file to `megabytes`, so that a shrink has free space to release.
  Text growLog(int64_t megabytes) const;
};

ScratchTexts scratchTexts(TextView database);

// False when any text still names the tool's database: the check must never touch it.
bool leavesToolDatabaseAlone(const ScratchTexts& texts);

}  // namespace dbcheck
