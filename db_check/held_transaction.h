#pragma once
// A transaction that has written to the scratch database, held open on a connection of its
// own so that the open-transaction query has one to name. The connection is a pool of one,
// opened as the pool opens each of its own, so every statement of the record set goes over
// it. However the check ends, the destructor rolls back what may still be open and closes
// the connection. After Ctrl+C no destructor runs: the drop's SET SINGLE_USER WITH
// ROLLBACK IMMEDIATE ends the transaction on the server, and the process's end its
// connection.
#include <cstdint>
#include <string>
#include <utility>

#include "db_check/scratch_texts.h"
#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "platform/text.h"
#include "shell/database/odbc_database.h"

namespace dbcheck {

class HeldTransaction {
 public:
  HeldTransaction(Text server, Text user, Text password, const ScratchTexts& texts)
      : server_(std::move(server)),
        user_(std::move(user)),
        password_(std::move(password)),
        texts_(texts) {}
  ~HeldTransaction() { end(); }
  HeldTransaction(const HeldTransaction&) = delete;
  HeldTransaction& operator=(const HeldTransaction&) = delete;

  // Connects to the scratch database, BEGIN TRAN and a write there, then reads the
  // connection's @@spid. 1/0; on 0 `seen` says which step failed and what the server said.
  int32_t begin(std::string& seen);
  int64_t sessionId() const { return sessionId_; }

  // ROLLBACK, when BEGIN TRAN was sent, then closes the connection; answers the
  // ROLLBACK's 1/0 (0 also when there was nothing to roll back). Nothing is held
  // afterwards: a connection's end rolls its transaction back.
  int32_t end();

 private:
  Text server_;
  Text user_;
  Text password_;
  const ScratchTexts& texts_;
  rg_ShuJuKu_ODBCShuJuKu connection_;
  rg_ShuJuKu_ODBCJiLuJi recordSet_;
  OdbcDatabase db_{connection_, recordSet_};
  bool sent_ = false;  // BEGIN TRAN went out and no ROLLBACK since
  int64_t sessionId_ = 0;
};

}  // namespace dbcheck
