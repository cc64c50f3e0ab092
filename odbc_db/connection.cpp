#include "odbc_db/connection.h"

#include "odbc_db/automation/ado_constants.h"
#include "odbc_db/automation/automation.h"
#include "odbc_db/odbc_model/connection_string.h"
#include "odbc_db/record_set.h"

namespace {

// The shorter of a connection's own timeout (0: none) and the probation's.
int32_t atMost(int64_t own, int32_t limit) {
  return own > 0 && own < limit ? static_cast<int32_t>(own) : limit;
}

}  // namespace

const ClassInfo rg_ShuJuKu_ODBCShuJuKu::kClassInfo{"rg_ShuJuKu_ODBCShuJuKu",
                                                   &ObjectBase::kClassInfo};

rg_ShuJuKu_ODBCShuJuKu::rg_ShuJuKu_ODBCShuJuKu() {
  keepAliveTimer_.timerFired.bind(&rg_ShuJuKu_ODBCShuJuKu::keepAliveThunk, selfLink_.get(), 0);
}

rg_ShuJuKu_ODBCShuJuKu::~rg_ShuJuKu_ODBCShuJuKu() {
  markBeingDestroyed();
  // A keep-alive run in progress is waited for; later ticks call nothing.
  selfLink_.close();
  poolEmpty_.dropLink();
  // The members go in reverse order of declaration: the timer, then the pool
  // (each pooled reference released once, no "Close"), then the texts.
}

// Values go in by the ODBC rule (odbcmodel::appendConnectionValue): braced
// when they hold ';', '{' or '}' (each '}' doubled), so no value can add an
// attribute of its own, and otherwise as given. The user and the password are
// braced also when they begin or end with a blank, so that a password " pw"
// arrives whole.
Text rg_ShuJuKu_ODBCShuJuKu::buildConnectionString(const Text& server, const Text& database,
                                                   const Text& user, const Text& loginPassword) {
  constexpr auto kStandard = odbcmodel::DriverDialect::kStandard;
  Text s = u"driver={sql server};server=";
  odbcmodel::appendConnectionValue(s, server, kStandard);
  s += u";database=";
  odbcmodel::appendConnectionValue(s, database, kStandard);
  s += u";uid=";
  odbcmodel::appendCredentialValue(s, user, kStandard);
  s += u";pwd=";
  odbcmodel::appendCredentialValue(s, loginPassword, kStandard);
  return s;
}

int32_t rg_ShuJuKu_ODBCShuJuKu::connect(const Text& server, const Text& database, const Text& user,
                                        const Text& loginPassword) {
  growEnabled_ = 1;
  serverMessages_.clear();
  closeAll();
  const Text connection = buildConnectionString(server, database, user, loginPassword);
  for (int32_t i = 0; i < kConnectCount; ++i) {
    ComRef ado;
    if (automation::createObject(u"ADODB.Connection", ado) == 0) return 0;
    if (openPooled(connection, Text(), Text(), 1, 0, ado) == 0) return 0;
    if (connectObserver_ != nullptr && !connectObserver_->loginOpened(i + 1, kConnectCount)) {
      closeAll();
      return 0;
    }
  }
  return pool_.count() >= 1 ? 1 : 0;
}

int32_t rg_ShuJuKu_ODBCShuJuKu::closeAll() {
  const int32_t n = pool_.count();
  for (int32_t i = 0; i < n; ++i) {
    ComRef head = pool_.pop();
    automation::callMethod(head, u"Close", {});
  }
  // Out of the rotation, but still this pool's to close.
  for (const ComRef& r : retired_) automation::callMethod(r, u"Close", {});
  retired_.clear();
  onProbation_ = false;
  heldOffUntil_ = {};
  holdOffMessages_.clear();
  takeMessages_.clear();
  keepAliveTimer_.stop();
  openedCount_ = 0;
  return 1;
}

int32_t rg_ShuJuKu_ODBCShuJuKu::openPooled(const Text& connectionString, const Text& userName,
                                           const Text& password, int32_t useClientCursor,
                                           int32_t asyncOpen, const ComRef& adoConnection) {
  const int32_t options = asyncOpen != 0 ? ado::kAsyncConnect : ado::kUnspecified;
  const int32_t opened =
      automation::callMethod(adoConnection, u"Open",
                             {FieldValue::text(connectionString), FieldValue::text(userName),
                              FieldValue::text(password), FieldValue::int32(options)});
  // A connection that did not open would only fail its borrowers: keep it out.
  if (opened != 0) {
    pool_.push(adoConnection);
  } else {
    serverMessages_.clear();  // the reasons of this failure only
    serverMessages_.collect(adoConnection, opened);
  }
  if (useClientCursor != 0) applyClientCursor();
  connectionString_ = connectionString;
  password_ = password;
  openOptions_ = options;
  userName_ = userName;
  useClientCursor_ = useClientCursor;
  asyncOpen_ = asyncOpen;
  openedCount_ += 1;
  return opened;
}

void rg_ShuJuKu_ODBCShuJuKu::applyClientCursor() {
  const int32_t n = pool_.count();
  for (int32_t i = 0; i < n; ++i) {
    ComRef head = pool_.pop();
    automation::setProperty(head, u"CursorLocation", FieldValue::int32(ado::kUseClient));
    pool_.push(head);
  }
}

ComRef& rg_ShuJuKu_ODBCShuJuKu::takeConnection(ComRef& connection,
                                               rg_ShuJuKu_ShiFouChengGong& result) {
  // One pop instead of count-then-pop: the same answer, and no gap between the two.
  connection = pool_.pop();
  if (!connection.empty()) {
    result.success = 1;
    return connection;
  }
  poolEmpty_.raise(this);
  takeMessages_.clear();
  if (heldOff()) {
    takeMessages_ = holdOffMessages_;
  } else if (growEnabled_ == 1 && openedCount_ < kMaxOpened) {
    ComRef fresh;
    if (automation::createObject(u"ADODB.Connection", fresh) != 0) {
      if (onProbation_) putOnProbation(fresh);
      if (openPooled(connectionString_, userName_, password_, useClientCursor_, asyncOpen_,
                     fresh) != 0) {
        // openPooled stood it in the (empty) pool; take it out again so that
        // it stands there once, after the borrower gives it back.
        connection = pool_.pop();
        if (connection.empty()) connection = fresh;
        result.success = 1;
        return connection;
      }
      takeMessages_ = serverMessages_.messages();
      if (onProbation_) holdOff(takeMessages_);
    }
  }
  connection.clear();
  result.success = 0;
  return connection;
}

void rg_ShuJuKu_ODBCShuJuKu::returnConnection(const ComRef& connection) { pool_.push(connection); }

void rg_ShuJuKu_ODBCShuJuKu::noteStatement(const ComRef& connection, const ServerMessages& said) {
  switch (said.linkVerdict()) {
    case LinkVerdict::answered:
      if (onProbation_) endProbation();
      return;
    case LinkVerdict::untrusted:
      retire(connection);
      return;
    case LinkVerdict::silent:
      retire(ComRef());
      // A statement on probation that goes silent too: no more logins this time.
      if (onProbation_) holdOff(said.messages());
      onProbation_ = true;
      return;
  }
}

void rg_ShuJuKu_ODBCShuJuKu::retire(const ComRef& connection) {
  const int32_t n = pool_.count();
  for (int32_t i = 0; i < n; ++i) {
    ComRef head = pool_.pop();
    if (connection.empty() || head.equals(connection)) {
      retired_.push_back(head);
    } else {
      pool_.push(head);
    }
  }
}

// ADO takes ConnectionTimeout only before Open; CommandTimeout applies to
// each statement after it is set.
void rg_ShuJuKu_ODBCShuJuKu::putOnProbation(const ComRef& fresh) {
  FieldValue login;
  FieldValue command;
  automation::getProperty(fresh, u"ConnectionTimeout", {}, login);
  const bool commandRead = automation::getProperty(fresh, u"CommandTimeout", {}, command) != 0;
  ownCommandTimeout_ = commandRead ? static_cast<int32_t>(command.toInteger()) : -1;
  automation::setProperty(fresh, u"ConnectionTimeout",
                          FieldValue::int32(atMost(login.toInteger(), kProbationLoginTimeout)));
  automation::setProperty(fresh, u"CommandTimeout",
                          FieldValue::int32(atMost(command.toInteger(), kProbationCommandTimeout)));
}

// Every pooled connection was opened on probation (the others were retired
// when it began): each gets its own command timeout back.
void rg_ShuJuKu_ODBCShuJuKu::endProbation() {
  onProbation_ = false;
  heldOffUntil_ = {};
  holdOffMessages_.clear();
  if (ownCommandTimeout_ < 0) return;
  const int32_t n = pool_.count();
  for (int32_t i = 0; i < n; ++i) {
    ComRef head = pool_.pop();
    automation::setProperty(head, u"CommandTimeout", FieldValue::int32(ownCommandTimeout_));
    pool_.push(head);
  }
}

void rg_ShuJuKu_ODBCShuJuKu::holdOff(const std::vector<DatabaseMessage>& why) {
  heldOffUntil_ = Clock::now() + std::chrono::milliseconds(kHoldOffMilliseconds);
  holdOffMessages_ = why;
}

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
  connectionString_ = o->connectionString_;
  userName_ = o->userName_;
  password_ = o->password_;
  useClientCursor_ = o->useClientCursor_;
  asyncOpen_ = o->asyncOpen_;
  openOptions_ = o->openOptions_;
  pool_.assignFrom(o->pool_);  // base state only, never the pooled references
  openedCount_ = o->openedCount_;
  growEnabled_ = o->growEnabled_;
  keepAliveTimer_.assignFrom(o->keepAliveTimer_);
  serverMessages_ = o->serverMessages_;
  return 1;
}
