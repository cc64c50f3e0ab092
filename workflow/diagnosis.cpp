/*
 * Reads the server's own state through three queries, each sent on the first call to its getter,
 * kept in an optional and closed afterwards. Every query goes through ask, which adds the query's
 * messages to the shared journal and records the first failure of the step. Later calls give back
 * the kept value without asking the server again, even when the first try failed.
 */
#include "workflow/diagnosis.h"

#include "workflow/workflow_texts.h"

using namespace workflow_texts;

Diagnosis::Answer Diagnosis::ask(TextView statement, Rows rows) {
  const int32_t asked = database_.query(Text(statement));
  const std::vector<ServerMessage> messages = database_.lastMessages();
  journal_.insert(journal_.end(), messages.begin(), messages.end());
  if (asked != 1) {
    // Only the first failure is kept; the messages of later ones still reach the journal.
    if (!firstFailure_) firstFailure_ = FailedQuery{false, messages};
    return Answer::failed;
  }
  if (database_.moveFirst() == 1) return Answer::row;
  // No row is a failure only where one is due (state and last log backup), not for the
  // open-transaction query.
  if (rows == Rows::one && !firstFailure_) firstFailure_ = FailedQuery{true, messages};
  return Answer::noRow;
}

const DatabaseState& Diagnosis::state() {
  if (state_) return *state_;
  DatabaseState s;
  if (ask(kStateQuery, Rows::one) == Answer::row) {
    s.read = true;
    s.recoveryModel = database_.fieldText(u"recovery_model_desc");
    s.logReuseWait = database_.fieldText(u"log_reuse_wait_desc");
  }
  database_.close();
  return state_.emplace(std::move(s));
}

const OpenTransaction& Diagnosis::openTransaction() {
  if (openTransaction_) return *openTransaction_;
  OpenTransaction t;
  const Answer answer = ask(kOpenTransactionQuery, Rows::zeroOrOne);
  // read is false only when the query itself failed; no row still counts as an answer.
  t.read = answer != Answer::failed;
  t.found = answer == Answer::row;
  if (t.found) {
    t.sessionId = database_.fieldInteger(u"session_id");
    t.login = database_.fieldText(u"login_name");
    t.host = database_.fieldText(u"host_name");
    t.program = database_.fieldText(u"program_name");
    t.beginTime = database_.fieldText(u"begin_time");
    t.ageSeconds = database_.fieldInteger(u"age_seconds");
  }
  database_.close();
  return openTransaction_.emplace(std::move(t));
}

const LastLogBackup& Diagnosis::lastLogBackup() {
  if (lastLogBackup_) return *lastLogBackup_;
  LastLogBackup b;
  if (ask(kLastLogBackupQuery, Rows::one) == Answer::row) {
    b.read = true;
    b.finished = database_.fieldText(u"last_log_backup");
  }
  database_.close();
  return lastLogBackup_.emplace(std::move(b));
}
