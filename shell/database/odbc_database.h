#pragma once
// DatabaseOperations on the main window's connection and record set.
#include "workflow/database_operations.h"

class rg_ShuJuKu_ODBCShuJuKu;
class rg_ShuJuKu_ODBCJiLuJi;

class OdbcDatabase final : public DatabaseOperations {
 public:
  OdbcDatabase(rg_ShuJuKu_ODBCShuJuKu& connection, rg_ShuJuKu_ODBCJiLuJi& recordSet)
      : connection_(connection), recordSet_(recordSet) {}

  int32_t connect(const Text& server, const Text& database, const Text& user,
                  const Text& password) override;
  int32_t query(const Text& statement) override;
  int32_t execute(const Text& statement) override;
  int32_t close() override;
  int32_t moveFirst() override;
  int32_t moveNext() override;
  Text fieldText(const Text& name) override;
  int64_t fieldInteger(const Text& name) override;
  std::vector<ServerMessage> lastMessages() override;
  bool lastShrinkRow(int64_t& currentPages, int64_t& estimatedPages) override;

 private:
  // Whose messages lastMessages answers: the pool's after a connect, the
  // record set's after a query or an execute.
  enum class LastCall { none, connect, query, execute };

  rg_ShuJuKu_ODBCShuJuKu& connection_;
  rg_ShuJuKu_ODBCJiLuJi& recordSet_;
  LastCall lastCall_ = LastCall::none;
};
