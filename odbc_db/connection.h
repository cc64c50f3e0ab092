#pragma once
// rg_ShuJuKu_ODBCShuJuKu: the database connection, a pool of ADO connections
// to one SQL Server database.
#include <cstdint>

#include "core/com_ref.h"
#include "core/events.h"
#include "core/object.h"
#include "odbc_db/connect_observer.h"
#include "odbc_db/result_object.h"
#include "odbc_db/server_messages.h"
#include "timer_queue/queue.h"
#include "timer_queue/thread_timer.h"

class rg_ShuJuKu_ODBCShuJuKu : public Object<rg_ShuJuKu_ODBCShuJuKu> {
 public:
  static const ClassInfo kClassInfo;
  static constexpr int32_t kConnectCount = 100;
  static constexpr int32_t kMaxOpened = 300;

  rg_ShuJuKu_ODBCShuJuKu();
  ~rg_ShuJuKu_ODBCShuJuKu() override;
  rg_ShuJuKu_ODBCShuJuKu(const rg_ShuJuKu_ODBCShuJuKu&) = delete;
  rg_ShuJuKu_ODBCShuJuKu& operator=(const rg_ShuJuKu_ODBCShuJuKu&) = delete;

  // Builds the connection string and opens kConnectCount pooled connections.
  int32_t connect(const Text& server, const Text& database, const Text& user, const Text& password);
  int32_t closeAll();
  int32_t openPooled(const Text& connectionString, const Text& userName, const Text& password,
                     int32_t useClientCursor, int32_t asyncOpen, const ComRef& adoConnection);
  void applyClientCursor();
  ComRef& takeConnection(ComRef& connection, rg_ShuJuKu_ShiFouChengGong& result);
  void returnConnection(const ComRef& connection);
  // Told of each login of connect from now on; null for none (the default).
  void setConnectObserver(ConnectObserver* observer) { connectObserver_ = observer; }

  // "driver={sql server};server=...;database=...;uid=...;pwd=..." with values
  // that hold ';', '{' or '}', or begin or end with a blank, enclosed in
  // braces (closing braces doubled).
  static Text buildConnectionString(const Text& server, const Text& database, const Text& user,
                                    const Text& password);

  // What the server said about the Open that failed during the last connect
  // (or a later growth of the pool); empty when every Open succeeded.
  const std::vector<DatabaseMessage>& lastMessages() const { return serverMessages_.messages(); }

  // Observers (tests, benchmarks).
  int32_t pooledCount() { return pool_.count(); }
  int32_t openedConnections() const { return openedCount_; }
  bool growthEnabled() const { return growEnabled_ != 0; }
  const Text& lastConnectionString() const { return connectionString_; }
  EventBinding& poolEmptyEvent() { return poolEmpty_; }
  rg_XianCheng_XianChengShiZhong& keepAliveTimerForTest() { return keepAliveTimer_; }

  bool equals(const ObjectBase& other) const override { return this == &other; }
  int32_t assignFrom(const ObjectBase& other) override;

 private:
  static int32_t keepAliveThunk(ObjectBase* target, ObjectBase* sender, int32_t parameter);
  int32_t keepAlive(ObjectBase* sender, int32_t parameter);

  // Members in declaration order.
  Text connectionString_;
  Text userName_;
  Text password_;
  int32_t useClientCursor_ = 0;
  int32_t asyncOpen_ = 0;
  ConnectObserver* connectObserver_ = nullptr;
  int32_t openOptions_ = 0;
  rg_class_ChaoJiDuiLie pool_;
  int32_t openedCount_ = 0;
  int32_t growEnabled_ = 0;
  rg_XianCheng_XianChengShiZhong keepAliveTimer_;
  EventBinding poolEmpty_;
  ServerMessages serverMessages_;
  SelfLink selfLink_{this};
};
