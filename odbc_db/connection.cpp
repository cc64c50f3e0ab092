#include "odbc_db/connection.h"

#include "odbc_db/automation/ado_constants.h"
#include "odbc_db/automation/automation.h"
#include "odbc_db/odbc_model/connection_string.h"
#include "odbc_db/record_set.h"

const ClassInfo rg_ShuJuKu_ODBCShuJuKu::kClassInfo{"rg_ShuJuKu_ODBCShuJuKu",
                                                   &ObjectBase::kClassInfo};

rg_ShuJuKu_ODBCShuJuKu::rg_ShuJuKu_ODBCShuJuKu() {
  keepAliveTimer.timerFired.bind(&rg_ShuJuKu_ODBCShuJuKu::keepAliveThunk, selfLink.get(), 0);
}

rg_ShuJuKu_ODBCShuJuKu::~rg_ShuJuKu_ODBCShuJuKu() {
  markBeingDestroyed();
  // A keep-alive run in progress is waited for; later ticks call nothing.
  selfLink.close();
  poolEmpty.dropLink();
  // The members go in reverse order of declaration: the timer, then the pool
  // (each pooled reference released once, no "Close"), then the texts.
}

// Values go in by the ODBC rule (odbcmodel::appendConnectionValue): braced
// when they hold ';', '{' or '}' (each '}' doubled), so no value can add an
// attribute of its own, and when they begin or end with a blank, so that a
// password " pw" arrives whole.
Text rg_ShuJuKu_ODBCShuJuKu::buildConnectionString(const Text& server, const Text& database,
                                                   const Text& user, const Text& loginPassword) {
  const auto appendValue = [](Text& out, const Text& value) {
    odbcmodel::appendConnectionValue(out, value, odbcmodel::DriverDialect::kStandard);
  };
  Text s = u"driver={sql server};server=";
  appendValue(s, server);
  s += u";database=";
  appendValue(s, database);
  s += u";uid=";
  appendValue(s, user);
  s += u";pwd=";
  appendValue(s, loginPassword);
  return s;
}

int32_t rg_ShuJuKu_ODBCShuJuKu::connect(const Text& server, const Text& database, const Text& user,
                                        const Text& loginPassword) {
  growEnabled = 1;
  closeAll();
  const Text connection = buildConnectionString(server, database, user, loginPassword);
  for (int32_t i = 0; i < kConnectCount; ++i) {
    ComRef ado;
    if (automation::createObject(u"ADODB.Connection", ado) == 0) return 0;
    if (openPooled(connection, Text(), Text(), 1, 0, ado) == 0) return 0;
  }
  return pool.count() >= 1 ? 1 : 0;
}

int32_t rg_ShuJuKu_ODBCShuJuKu::closeAll() {
  const int32_t n = pool.count();
  for (int32_t i = 0; i < n; ++i) {
    ComRef head = pool.pop();
    automation::callMethod(head, u"Close", {});
  }
  keepAliveTimer.stop();
  openedCount = 0;
  return 1;
}

int32_t rg_ShuJuKu_ODBCShuJuKu::openPooled(const Text& connectionString_, const Text& userName_,
                                           const Text& password_, int32_t useClientCursor_,
                                           int32_t asyncOpen_, const ComRef& adoConnection) {
  const int32_t options = asyncOpen_ != 0 ? ado::kAsyncConnect : ado::kUnspecified;
  const int32_t opened =
      automation::callMethod(adoConnection, u"Open",
                             {FieldValue::text(connectionString_), FieldValue::text(userName_),
                              FieldValue::text(password_), FieldValue::int32(options)});
  // A connection that did not open would only fail its borrowers: keep it out.
  if (opened != 0) pool.push(adoConnection);
  if (useClientCursor_ != 0) applyClientCursor();
  connectionString = connectionString_;
  password = password_;
  openOptions = options;
  userName = userName_;
  useClientCursor = useClientCursor_;
  asyncOpen = asyncOpen_;
  openedCount += 1;
  return opened;
}

void rg_ShuJuKu_ODBCShuJuKu::applyClientCursor() {
  const int32_t n = pool.count();
  for (int32_t i = 0; i < n; ++i) {
    ComRef head = pool.pop();
    automation::setProperty(head, u"CursorLocation", FieldValue::int32(ado::kUseClient));
    pool.push(head);
  }
}

ComRef& rg_ShuJuKu_ODBCShuJuKu::takeConnection(ComRef& connection,
                                               rg_ShuJuKu_ShiFouChengGong& result) {
  // One pop instead of count-then-pop: the same answer, and no gap between the two.
  connection = pool.pop();
  if (!connection.empty()) {
    result.success = 1;
    return connection;
  }
  poolEmpty.raise(this);
  if (growEnabled == 1 && openedCount < kMaxOpened) {
    ComRef fresh;
    if (automation::createObject(u"ADODB.Connection", fresh) != 0 &&
        openPooled(connectionString, userName, password, useClientCursor, asyncOpen, fresh) != 0) {
      // openPooled stood it in the (empty) pool; take it out again so that it
      // stands there once, after the borrower gives it back.
      connection = pool.pop();
      if (connection.empty()) connection = fresh;
      result.success = 1;
      return connection;
    }
  }
  connection.clear();
  result.success = 0;
  return connection;
}

void rg_ShuJuKu_ODBCShuJuKu::returnConnection(const ComRef& connection) { pool.push(connection); }

int32_t rg_ShuJuKu_ODBCShuJuKu::keepAliveThunk(ObjectBase* target, ObjectBase* sender,
                                               int32_t parameter) {
  return static_cast<rg_ShuJuKu_ODBCShuJuKu*>(target)->keepAlive(sender, parameter);
}

int32_t rg_ShuJuKu_ODBCShuJuKu::keepAlive(ObjectBase*, int32_t) {
  rg_ShuJuKu_ODBCJiLuJi probe;
  probe.query(u"select @@version", this);
  probe.close();
  return 0;
}

int32_t rg_ShuJuKu_ODBCShuJuKu::assignFrom(const ObjectBase& other) {
  const auto* o = dynamic_cast<const rg_ShuJuKu_ODBCShuJuKu*>(&other);
  if (o == nullptr) return 0;
  if (o == this) return 1;
  copyBaseState(*o);
  connectionString = o->connectionString;
  userName = o->userName;
  password = o->password;
  useClientCursor = o->useClientCursor;
  asyncOpen = o->asyncOpen;
  openOptions = o->openOptions;
  pool.assignFrom(o->pool);  // base state only, never the pooled references
  openedCount = o->openedCount;
  growEnabled = o->growEnabled;
  keepAliveTimer.assignFrom(o->keepAliveTimer);
  return 1;
}
