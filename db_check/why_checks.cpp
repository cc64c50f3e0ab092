/*
 * Runs the checks of how the tool explains a step, each writing what it saw into `seen` and
 * returning whether that is what is expected. Every diagnosis check builds a fresh
 * ScratchDiagnosis, so its query runs through the tool's own pool renamed to the scratch database.
 * The transaction check also holds a transaction on a session of its own and compares session ids.
 */
#include "db_check/why_checks.h"

#include <vector>

#include "db_check/held_transaction.h"
#include "db_check/renamed_database.h"
#include "db_check/seen_text.h"
#include "workflow/diagnosis.h"
#include "workflow/reasons.h"
#include "workflow/workflow_texts.h"

namespace dbcheck {
namespace {

constexpr int32_t kInvalidObjectName = 208;
constexpr int32_t kDbccCompleted = 2528;
constexpr int32_t kLogEndInUse = 9008;

// The workflow's Diagnosis as the tool runs it on its own pool, on the check's pool to
// the scratch database.
struct ScratchDiagnosis {
  explicit ScratchDiagnosis(CheckState& s) : database(s.tool.db, s.texts.database) {}

  RenamedDatabase database;
  std::vector<ServerMessage> journal;
  // Declared last: members are built in declaration order, so database and journal exist when
  // Diagnosis takes them.
  Diagnosis diagnosis{database, journal};
};

std::string whyNotRead(const Diagnosis& d) {
  // Three cases: no failure recorded, a query that returned no row, or the failing statement's
  // messages.
  if (!d.firstFailure()) return "no answer";
  if (d.firstFailure()->noRow) return "no row";
  return failureText(d.firstFailure()->messages);
}

std::string word(const Text& value) { return quoted(reasons::serverWord(value)); }

std::string transactionText(const OpenTransaction& t) {
  return "session " + number(t.sessionId) + " (login " + quoted(t.login) + ", program " +
         quoted(t.program) + ", begun " + u8(t.beginTime) + ", " + number(t.ageSeconds) + " s ago)";
}

}  // namespace

bool checkCleanupMessages(CheckState& s, std::string& seen) {
  const BatchReply& b = s.cleanupReply;
  seen = "the cleanup batch's messages: " + messageNumbers(b.messages) + "; ";
  if (b.shrinkRow) {
    seen += "DBCC SHRINKFILE's row: CurrentSize " + number(b.currentPages) + ", EstimatedPages " +
            number(b.estimatedPages) + " pages";
  } else {
    seen += "no DBCC SHRINKFILE row";
  }
  if (hasNumber(b.messages, kLogEndInUse)) seen += "; 9008: the end of the log is in use";
  if (!hasNumber(b.messages, kDbccCompleted)) {
    seen += "; DBCC's completion message (2528) did not arrive: " + failureText(b.messages);
  }
  // Passing needs a row, a CurrentSize above 0 and 2528; 9008 only adds to the text and fails
  // nothing.
  return b.shrinkRow && b.currentPages > 0 && hasNumber(b.messages, kDbccCompleted);
}

bool checkFailedStatement(CheckState& s, std::string& seen) {
  const int32_t asked = s.tool.db.query(s.texts.missingTable);
  const std::vector<ServerMessage> messages = s.tool.db.lastMessages();
  s.tool.db.close();
  seen = "a query of a table that is not there answered " + number(asked) + "; messages " +
         messageNumbers(messages) + ": " + failureText(messages);
  // Both must hold: the query answered 0 and 208 arrived; an answer of 0 with some other message
  // fails.
  return asked == 0 && hasNumber(messages, kInvalidObjectName);
}

bool checkDatabaseState(CheckState& s, std::string& seen) {
  ScratchDiagnosis asked(s);
  const DatabaseState& state = asked.diagnosis.state();
  if (!state.read) {
    seen = "sys.databases could not be read: " + whyNotRead(asked.diagnosis);
    return false;
  }
  // Read on the admin connection, apart from the Diagnosis, so the two recovery models can be
  // compared.
  const Listing listed = readListing(s.admin.db, s.texts.listing, s.texts.database);
  const Text model = reasons::serverWord(state.recoveryModel);
  seen = "recovery_model_desc " + word(state.recoveryModel) + ", log_reuse_wait_desc " +
         word(state.logReuseWait) + "; listed with " + quoted(listed.recoveryModel);
  // Example: SIMPLE from both sides with reuse wait NOTHING passes; an empty model or reuse wait
  // fails even when both sides agree.
  return !model.empty() && model == listed.recoveryModel &&
         !reasons::serverWord(state.logReuseWait).empty();
}

bool checkOpenTransaction(CheckState& s, std::string& seen) {
  HeldTransaction held(s.target.server, Text(workflow_texts::kLoginName), s.target.password,
                       s.texts);
  // Without a held transaction there is nothing to name; begin is handed `seen` to say why.
  if (held.begin(seen) != 1) return false;
  seen = "session " + number(held.sessionId()) + " holds a transaction that wrote; the query ";
  bool named = false;
  {
    ScratchDiagnosis during(s);
    const OpenTransaction& t = during.diagnosis.openTransaction();
    if (!t.read) {
      seen += "could not be read: " + whyNotRead(during.diagnosis);
    } else if (!t.found) {
      seen += "named no session";
    } else {
      seen += "named " + transactionText(t);
      // Naming some other session does not count: the id must be the held one's.
      named = t.sessionId == held.sessionId();
    }
  }
  const int32_t rolledBack = held.end();
  seen += "; ROLLBACK answered " + number(rolledBack) + ", then the query ";
  ScratchDiagnosis after(s);
  const OpenTransaction& left = after.diagnosis.openTransaction();
  if (!left.read) {
    seen += "could not be read: " + whyNotRead(after.diagnosis);
  } else {
    seen += left.found ? "still named " + transactionText(left) : "named none";
  }
  // Example: held session 57 named, ROLLBACK answered 1, then none named: passes. A query that
  // could not be read after the rollback fails, though it named nothing.
  return named && rolledBack == 1 && left.read && !left.found;
}

bool checkLastLogBackup(CheckState& s, std::string& seen) {
  ScratchDiagnosis asked(s);
  const LastLogBackup& backup = asked.diagnosis.lastLogBackup();
  if (!backup.read) {
    seen = "msdb.dbo.backupset could not be read: " + whyNotRead(asked.diagnosis);
    return false;
  }
  // The scratch database is new, so any finish time fails the check.
  if (!backup.finished.empty()) {
    seen = "a log backup finished " + u8(backup.finished) + ", yet the scratch database is new";
    return false;
  }
  seen = "one row, NULL: the scratch database never had a log backup";
  return true;
}

}  // namespace dbcheck
