#pragma once
// rg_ShuJuKu_ODBCJiLuJi: runs statements on connections borrowed from a
// connection's pool, through one ADO Recordset of its own, made when a
// statement needs one and none is held (again after each execute that stepped
// through a batch's results).
#include <cstdint>

#include "core/com_ref.h"
#include "core/events.h"
#include "core/object.h"
#include "odbc_db/automation/field_value.h"
#include "odbc_db/fields.h"
#include "odbc_db/server_messages.h"

class rg_ShuJuKu_ODBCShuJuKu;

class rg_ShuJuKu_ODBCJiLuJi : public Object<rg_ShuJuKu_ODBCJiLuJi> {
 public:
  static const ClassInfo kClassInfo;

  rg_ShuJuKu_ODBCJiLuJi() = default;  // makes no ADO object yet
  ~rg_ShuJuKu_ODBCJiLuJi() override;
  rg_ShuJuKu_ODBCJiLuJi(const rg_ShuJuKu_ODBCJiLuJi&) = delete;
  rg_ShuJuKu_ODBCJiLuJi& operator=(const rg_ShuJuKu_ODBCJiLuJi&) = delete;

  // `db` may be null (answers 0 at once).
  int32_t query(const Text& statement, rg_ShuJuKu_ODBCShuJuKu* db);
  int32_t execute(const Text& statement, rg_ShuJuKu_ODBCShuJuKu* db);
  int32_t close();
  int32_t moveFirst();
  int32_t moveNext();

  rg_ODBCShuJuKuZiDuanJiGeLei fields();
  FieldValue fieldValue(const Text& name);
  int64_t fieldInteger(const Text& name);

  // What the server said during the last query or execute, informational
  // messages included; DBCC SHRINKFILE's result row from the last execute.
  const std::vector<DatabaseMessage>& lastMessages() const { return serverMessages_.messages(); }
  bool lastShrinkRow(int64_t& currentPages, int64_t& estimatedPages) const {
    return serverMessages_.shrinkRow(currentPages, estimatedPages);
  }

  int32_t mode() const { return mode_; }
  const ComRef& heldConnection() const { return connection_; }

  bool equals(const ObjectBase& other) const override { return this == &other; }
  int32_t assignFrom(const ObjectBase& other) override;
  void load(ByteStream& in) override;
  void save(ByteStream& out) const override;

 private:
  int32_t holdRecordset();
  int32_t borrow(rg_ShuJuKu_ODBCShuJuKu* db);
  int32_t openStatement(const Text& statement);
  int32_t stepThroughResults();
  // What the statement's messages say of its connection goes to the pool.
  void tellPool(rg_ShuJuKu_ODBCShuJuKu* db) const;

  ComRef connection_;
  ComRef recordset_;
  int32_t heldConnection_ = 0;
  int32_t mode_ = 0;
  ServerMessages serverMessages_;
  SelfLink selfLink_{this};
};
