#pragma once
// rg_ShuJuKu_ODBCShuJuKu: the database connection, a pool of ADO connections
// to one SQL Server database.
//
// A connection whose statement timed out or lost its link is not trusted
// again: it leaves the rotation for good (noteStatement) and is let go with
// the others at closeAll. A statement that timed out with its link gone (not
// even the cancel was answered) says the path to the server went silent, and
// every pooled connection shares that path: they all leave, and the pool is
// on probation. On probation a fresh connection is opened with short login
// and command timeouts (at most kProbationLoginTimeout and
// kProbationCommandTimeout); the first statement the server answers ends the
// probation and gives the connections their own command timeout back. A login
// that fails on probation, or a statement that goes silent there, holds
// further logins off for kHoldOffMilliseconds: until then takeConnection
// fails at once with what that attempt met.
#include <chrono>
#include <cstdint>
#include <vector>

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
  static constexpr int32_t kProbationLoginTimeout = 5;    // seconds
  static constexpr int32_t kProbationCommandTimeout = 5;  // seconds
  static constexpr int32_t kHoldOffMilliseconds = 10000;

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
  // After each statement on a connection this pool handed out, with what the
  // statement left: see the rules above.
  void noteStatement(const ComRef& connection, const ServerMessages& said);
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
  // Why the last takeConnection that had no connection to hand out failed:
  // what the Open it tried met, or, while logins are held off, what the
  // attempt that began the hold-off met; empty when it tried none.
  const std::vector<DatabaseMessage>& lastTakeMessages() const { return takeMessages_; }

  // Observers (tests, benchmarks).
  int32_t pooledCount() { return pool_.count(); }
  int32_t openedConnections() const { return openedCount_; }
  bool growthEnabled() const { return growEnabled_ != 0; }
  bool onProbation() const { return onProbation_; }
  int32_t retiredCount() const { return static_cast<int32_t>(retired_.size()); }
  const Text& lastConnectionString() const { return connectionString_; }
  EventBinding& poolEmptyEvent() { return poolEmpty_; }
  rg_XianCheng_XianChengShiZhong& keepAliveTimerForTest() { return keepAliveTimer_; }

  bool equals(const ObjectBase& other) const override { return this == &other; }
  int32_t assignFrom(const ObjectBase& other) override;

 private:
  using Clock = std::chrono::steady_clock;

  static int32_t keepAliveThunk(ObjectBase* target, ObjectBase* sender, int32_t parameter);
  int32_t keepAlive(ObjectBase* sender, int32_t parameter);
  // Takes `connection` (or, when empty, every pooled one) out of the rotation.
  void retire(const ComRef& connection);
  // Short login and command timeouts on a fresh connection before its Open.
  void putOnProbation(const ComRef& fresh);
  void endProbation();
  void holdOff(const std::vector<DatabaseMessage>& why);
  bool heldOff() const { return onProbation_ && Clock::now() < heldOffUntil_; }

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
  std::vector<DatabaseMessage> takeMessages_;
  std::vector<ComRef> retired_;  // never handed out again; closed by closeAll
  bool onProbation_ = false;
  int32_t ownCommandTimeout_ = 0;  // a probation connection's before it was shortened
  Clock::time_point heldOffUntil_{};
  std::vector<DatabaseMessage> holdOffMessages_;
  SelfLink selfLink_{this};
};
