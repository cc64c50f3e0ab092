/*
 * Opens a pool of one connection on the scratch database, sends the transaction text, then asks
 * that connection for its session id; each failed step returns 0 and puts the server's messages in
 * `seen`. end rolls back only when the text went out, and it always closes the pool.
 */
#include "db_check/held_transaction.h"

#include "db_check/seen_text.h"
#include "odbc_db/automation/automation.h"

namespace dbcheck {

int32_t HeldTransaction::begin(std::string& seen) {
  const Text connectionString =
      rg_ShuJuKu_ODBCShuJuKu::buildConnectionString(server_, texts_.database, user_, password_);
  ComRef ado;
  if (automation::createObject(u"ADODB.Connection", ado) == 0 ||
      connection_.openPooled(connectionString, Text(), Text(), 1, 0, ado) == 0) {
    std::vector<ServerMessage> said;
    for (const DatabaseMessage& m : connection_.lastMessages()) {
      said.push_back({m.nativeError, m.sqlState, m.description});
    }
    seen = "no connection of its own to the scratch database: " + failureText(said);
    return 0;
  }
  // Set before the execute, so end sends a ROLLBACK even when the write answers 0 after starting
  // the transaction.
  sent_ = true;
  const int32_t written = db_.execute(texts_.holdTransaction);
  const std::vector<ServerMessage> writeMessages = db_.lastMessages();
  db_.close();
  if (written != 1) {
    seen = u8(texts_.holdTransaction) + " answered 0: " + failureText(writeMessages);
    return 0;
  }
  const int32_t asked = db_.query(texts_.sessionId);
  const std::vector<ServerMessage> askMessages = db_.lastMessages();
  db_.moveFirst();
  // A failed query leaves the id at 0, which the test below turns into a failure.
  sessionId_ = asked == 1 ? db_.fieldInteger(u"spid") : 0;
  db_.close();
  if (sessionId_ <= 0) {
    seen = u8(texts_.sessionId) + " answered " + number(asked) +
           " and no session id: " + failureText(askMessages);
    return 0;
  }
  return 1;
}

int32_t HeldTransaction::end() {
  int32_t rolledBack = 0;
  if (sent_) {
    sent_ = false;
    rolledBack = db_.execute(texts_.rollBack);
    db_.close();
  }
  connection_.closeAll();
  return rolledBack;
}

}  // namespace dbcheck
