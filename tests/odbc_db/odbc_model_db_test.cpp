// The ODBC object model through real unixODBC + FreeTDS against the SQL
// Server stand-in: logins, the report query's rows and types, ADO's cursor
// rules, batches with a failing statement, a connection dropped midway and a
// server that stops answering.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "odbc_db/automation/automation_backend.h"
#include "odbc_db/odbc_model/ado_errors.h"
#include "odbc_db/odbc_model/driver_dialect.h"
#include "odbc_db/odbc_model/odbc_model.h"
#include "standin.h"
#include "tests/odbc_db/odbc_model_calls.h"
#include "tests/platform/test_sync.h"

namespace {

using namespace odbcmodel;
using modeltest::boolOf;
using modeltest::call;
using modeltest::fieldValue;
using modeltest::get;
using modeltest::getObject;
using modeltest::int32Of;
using testsupport::jsonField;
using testsupport::jsonPath;

const char kFiles[] =
    "password \"Secret#1\"\n"
    "sysfiles-text nchar\n"
    "database Maroveldb recovery BULK_LOGGED\n"
    "file MarovelDB data size 1280 used 1000\n"
    "file MarovelDB_log log size 131072 used 130000 active 1408\n"
    "database Emptydb\n";

const char16_t kReport[] = u"select * from [Maroveldb].[dbo].[sysfiles]";
const char16_t kCleanupWithBadFile[] =
    u"USE Maroveldb; ALTER DATABASE Maroveldb SET RECOVERY SIMPLE; "
    u"DBCC SHRINKFILE (N'NoSuchFile', 0, TRUNCATEONLY); ALTER DATABASE Maroveldb SET RECOVERY FULL";

Text padded(const char16_t* name, size_t width) {
  Text t(name);
  t.resize(width, u' ');
  return t;
}

Text textOf(const FieldValue& v) {
  if (v.type() != VT_BSTR) return u"<not a string>";
  return Text(reinterpret_cast<const char16_t*>(v.get().bstrVal), SysStringLen(v.get().bstrVal));
}

class OdbcModelDb : public ::testing::Test {
 protected:
  void start(const std::string& scenario = kFiles) { ASSERT_TRUE(db_.start(scenario)); }

  // The string the tool builds: no port, no TDS version.
  Text toolString(const std::string& database = "Maroveldb",
                  const std::string& password = "Secret#1") const {
    return text::fromUtf8("driver={sql server};server=" + db_.address() + ";database=" + database +
                          ";uid=sa;pwd=" + password);
  }

  // The stand-in writes its events as it goes: wait for them before reading.
  std::vector<std::string> logins(size_t atLeast) const {
    EXPECT_TRUE(db_.waitForEvents("login", atLeast));
    return db_.eventsOf("login");
  }
  // The server's state once it has finished `batches` batches (one state line
  // comes at start).
  std::string stateAfter(size_t batches) const {
    EXPECT_TRUE(db_.waitForEvents("state", batches + 1));
    return db_.lastState();
  }

  static ComRef create(const char16_t* progId) {
    ComRef object;
    EXPECT_EQ(automation::createOdbcObject(progId, object), 1);
    return object;
  }

  HRESULT open(const ComRef& connection, const Text& connectionString, const Text& user = u"",
               const Text& password = u"") {
    return call(connection, u"Open",
                {FieldValue::text(connectionString), FieldValue::text(user),
                 FieldValue::text(password), FieldValue::int32(-1)});
  }

  ComRef openConnection() {
    ComRef c = create(u"ADODB.Connection");
    EXPECT_EQ(open(c, toolString()), S_OK) << text::toUtf8(lastDiagnostics(c.get()));
    return c;
  }

  // Recordset.Open as the record set makes it: the Connection as VT_UNKNOWN, -1 three times.
  static HRESULT openRecordset(const ComRef& recordset, const Text& source,
                               const ComRef& connection) {
    const FieldValue none = FieldValue::int32(-1);
    return call(recordset, u"Open",
                {FieldValue::text(source), FieldValue::unknown(connection), none, none, none});
  }

  testsupport::Standin db_;
};

TEST_F(OdbcModelDb, TheToolsStringLogsInOverTds74WithoutAPortOfItsOwn) {
  start();
  const ComRef connection = openConnection();
  EXPECT_EQ(int32Of(connection, u"State"), 1);
  const auto login = logins(1);
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(jsonField(login[0], "outcome"), "ok");
  EXPECT_EQ(jsonField(login[0], "tds"), "7.4");
  EXPECT_EQ(jsonField(login[0], "database"), "Maroveldb");

  EXPECT_EQ(call(connection, u"Open", {FieldValue::text(toolString())}), kObjectOpen);
  EXPECT_EQ(call(connection, u"Close"), S_OK);
  EXPECT_EQ(int32Of(connection, u"State"), 0);
  EXPECT_EQ(call(connection, u"Close"), kObjectClosed);
  EXPECT_TRUE(db_.waitForOpenConnections(0));
}

// The driver manager says which driver a string reaches: FreeTDS registered
// as "SQL Server" (in any case), FreeTDS named by its library, and a driver
// registered with another library, an unknown one and a DSN, which get the
// ODBC rule and nothing added.
TEST(OdbcModelDriverDialect, TheDriverManagerTellsFreeTdsFromOtherDrivers) {
  struct Case {
    const char16_t* connectionString;
    DriverDialect dialect;
  };
  const Case cases[] = {
      {u"driver={sql server};server=h", DriverDialect::kFreeTds},
      {u"DRIVER={SQL SERVER}", DriverDialect::kFreeTds},
      {u"driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;server=h", DriverDialect::kFreeTds},
      {u"driver={another driver};server=h", DriverDialect::kStandard},
      {u"driver={no such driver};server=h", DriverDialect::kStandard},
      {u"dsn=sql server", DriverDialect::kStandard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::toUtf8(c.connectionString));
    EXPECT_EQ(dialectOfDriver(c.connectionString), c.dialect);
  }
}

TEST_F(OdbcModelDb, RefusedLoginsAndUnreachableServersFailTheOpen) {
  start();
  const struct {
    const char* what;
    Text connectionString;
    const char* expectedInDiagnostics;
  } cases[] = {
      {"wrong password", toolString("Maroveldb", "wrong"), "18456"},
      {"unknown database", toolString("NoSuchDb"), "4060"},
      {"closed port",
       text::fromUtf8("driver={sql server};server=" + db_.address() +
                      ",1434;database=Maroveldb;uid=sa;pwd=Secret#1"),
       "08001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ComRef connection = create(u"ADODB.Connection");
    EXPECT_EQ(open(connection, c.connectionString), kProviderError);
    EXPECT_EQ(int32Of(connection, u"State"), 0);
    EXPECT_NE(text::toUtf8(lastDiagnostics(connection.get())).find(c.expectedInDiagnostics),
              std::string::npos)
        << text::toUtf8(lastDiagnostics(connection.get()));
  }
}

// One Error object's properties, read late-bound.
struct ErrorSeen {
  int32_t number = 0;
  int32_t nativeError = 0;
  Text sqlState;
  Text description;
  Text source;
};

ErrorSeen errorAt(const ComRef& errors, int32_t index) {
  const ComRef e = getObject(errors, u"Item", {FieldValue::int32(index)});
  ErrorSeen s;
  s.number = int32Of(e, u"Number");
  s.nativeError = int32Of(e, u"NativeError");
  FieldValue v;
  if (SUCCEEDED(get(e, u"SQLState", v))) s.sqlState = textOf(v);
  if (SUCCEEDED(get(e, u"Description", v))) s.description = textOf(v);
  if (SUCCEEDED(get(e, u"Source", v))) s.source = textOf(v);
  return s;
}

// Connection.Errors by ADO's rule: what an operation that succeeds said is
// added, an operation that fails replaces it all with its own; Clear empties
// it. The collection is a live view of its Connection.
TEST_F(OdbcModelDb, ErrorsHoldWhatTheDriverSaid) {
  start();
  const ComRef connection = openConnection();
  const ComRef errors = getObject(connection, u"Errors");
  ASSERT_FALSE(errors.empty());

  // FreeTDS says nothing about a login that went through.
  EXPECT_EQ(int32Of(errors, u"Count"), 0);

  // A batch that succeeds adds the messages of all its statements.
  const ComRef rs = create(u"ADODB.recordset");
  ASSERT_EQ(
      openRecordset(rs, u"USE Maroveldb; DBCC SHRINKFILE (N'MarovelDB_log', 11, TRUNCATEONLY)",
                    connection),
      S_OK);
  ASSERT_EQ(int32Of(errors, u"Count"), 2);
  const ErrorSeen context = errorAt(errors, 0);
  EXPECT_EQ(context.number, kProviderError);
  EXPECT_EQ(context.nativeError, 5701);
  EXPECT_EQ(context.sqlState, u"01000");
  EXPECT_EQ(context.description, u"[FreeTDS][SQL Server]Changed database context to 'Maroveldb'.");
  EXPECT_EQ(context.source, u"SQLExecDirectW");
  EXPECT_EQ(errorAt(errors, 1).nativeError, 2528);
  FieldValue v;
  for (int32_t outside : {2, -1}) {
    EXPECT_EQ(get(errors, u"Item", v, {FieldValue::int32(outside)}), kItemNotFound) << outside;
  }
  // The shrink's row is the open result: the log, never cut to its active
  // part, kept its used pages.
  FieldValue size;
  ASSERT_EQ(fieldValue(rs, u"CurrentSize", size), S_OK);
  EXPECT_EQ(size.get().lVal, 130000);
  ASSERT_EQ(call(rs, u"Close"), S_OK);

  // The next one that succeeds adds to them.
  ASSERT_EQ(openRecordset(rs, u"USE master", connection), S_OK);
  ASSERT_EQ(int32Of(errors, u"Count"), 3);
  EXPECT_EQ(errorAt(errors, 2).description,
            u"[FreeTDS][SQL Server]Changed database context to 'master'.");

  // One that fails leaves its own only.
  EXPECT_EQ(openRecordset(rs, u"select * from nosuchtable", connection), kProviderError);
  ASSERT_EQ(int32Of(errors, u"Count"), 1);
  const ErrorSeen missing = errorAt(errors, 0);
  EXPECT_EQ(missing.nativeError, 208);
  EXPECT_EQ(missing.sqlState, u"42S02");
  EXPECT_EQ(missing.description, u"[FreeTDS][SQL Server]Invalid object name 'nosuchtable'.");

  EXPECT_EQ(call(errors, u"Clear"), S_OK);
  EXPECT_EQ(int32Of(errors, u"Count"), 0);

  // A refused login leaves the server's reasons.
  const ComRef refused = create(u"ADODB.Connection");
  ASSERT_EQ(open(refused, toolString("Maroveldb", "wrong")), kProviderError);
  const ComRef refusedErrors = getObject(refused, u"Errors");
  ASSERT_GE(int32Of(refusedErrors, u"Count"), 1);
  EXPECT_EQ(errorAt(refusedErrors, 0).nativeError, 18456);
  EXPECT_EQ(errorAt(refusedErrors, 0).description,
            u"[FreeTDS][SQL Server]Login failed for user 'sa'.");
}

TEST_F(OdbcModelDb, ASilentServerFailsTheOpenAtTheLoginTimeout) {
  start("password \"Secret#1\"\nfault no-answer\n");
  setDefaultConnectionTimeout(2);
  const ComRef connection = create(u"ADODB.Connection");
  setDefaultConnectionTimeout(15);
  EXPECT_EQ(int32Of(connection, u"ConnectionTimeout"), 2);
  EXPECT_EQ(open(connection, toolString()), kProviderError);
  EXPECT_NE(text::toUtf8(lastDiagnostics(connection.get())).find("HYT00"), std::string::npos)
      << text::toUtf8(lastDiagnostics(connection.get()));
}

TEST_F(OdbcModelDb, ValuesFromOutsideCannotAddAttributes) {
  start();
  // A server value holding ";database=master" arrives braced (the ODBC rule)
  // and names a host that does not exist: no login at all.
  const ComRef byServer = create(u"ADODB.Connection");
  EXPECT_EQ(open(byServer, text::fromUtf8("driver={sql server};server={" + db_.address() +
                                          ";database=master};database=Maroveldb;uid=sa;"
                                          "pwd=Secret#1")),
            kProviderError);

  // The password argument becomes one PWD value: a wrong password, database
  // unchanged. Its login, on the same server, is the only one.
  const ComRef byPassword = create(u"ADODB.Connection");
  EXPECT_EQ(
      open(byPassword,
           text::fromUtf8("driver={sql server};server=" + db_.address() + ";database=Maroveldb"),
           u"sa", u"Secret#1;database=master"),
      kProviderError);
  const auto login = logins(1);
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(jsonField(login[0], "outcome"), "wrong-password");
  EXPECT_EQ(jsonField(login[0], "database"), "Maroveldb");
}

TEST_F(OdbcModelDb, TheReportQueryGivesItsRowsTypedAsAdoDoes) {
  start();
  const ComRef connection = openConnection();
  const ComRef rs = create(u"ADODB.recordset");
  const FieldValue none = FieldValue::int32(-1);
  // The Connection as VT_DISPATCH works as well as VT_UNKNOWN.
  ASSERT_EQ(call(rs, u"Open",
                 {FieldValue::text(kReport), FieldValue::object(connection), none, none, none}),
            S_OK)
      << text::toUtf8(lastDiagnostics(connection.get()));
  EXPECT_EQ(int32Of(rs, u"State"), 1);
  EXPECT_FALSE(boolOf(rs, u"BOF"));
  EXPECT_FALSE(boolOf(rs, u"EOF"));
  const ComRef fields = getObject(rs, u"Fields");
  EXPECT_EQ(int32Of(fields, u"Count"), 9);

  const struct {
    int16_t fileid;
    int32_t size;
    const char16_t* name;
  } rows[] = {{1, 1280, u"MarovelDB"}, {2, 131072, u"MarovelDB_log"}};
  for (size_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    FieldValue v;
    ASSERT_EQ(fieldValue(rs, u"fileid", v), S_OK);
    ASSERT_EQ(v.type(), VT_I2);
    EXPECT_EQ(v.get().iVal, rows[r].fileid);
    ASSERT_EQ(fieldValue(rs, u"size", v), S_OK);
    ASSERT_EQ(v.type(), VT_I4);
    EXPECT_EQ(v.get().lVal, rows[r].size);
    // nchar(128): the blanks stay; the name matches in any case.
    ASSERT_EQ(fieldValue(rs, u"NAME", v), S_OK);
    EXPECT_EQ(textOf(v), padded(rows[r].name, 128));
    const ComRef byIndex = getObject(fields, u"Item", {FieldValue::int32(7)});
    FieldValue name;
    ASSERT_EQ(get(byIndex, u"Name", name), S_OK);
    EXPECT_EQ(textOf(name), u"name");
    EXPECT_EQ(call(rs, u"MoveNext"), S_OK);
  }
  // MoveNext from the last row went to EOF without error; from EOF it fails.
  EXPECT_TRUE(boolOf(rs, u"EOF"));
  FieldValue v;
  EXPECT_EQ(fieldValue(rs, u"size", v), kNoCurrentRecord);
  EXPECT_EQ(call(rs, u"MoveNext"), kNoCurrentRecord);
  EXPECT_EQ(get(fields, u"Item", v, {FieldValue::text(u"nosuchcolumn")}), kItemNotFound);

  // The batch was read whole at Open: there is no next result.
  FieldValue next;
  ASSERT_EQ(get(rs, u"NextRecordset", next), S_OK);
  EXPECT_EQ(next.type(), VT_DISPATCH);
  EXPECT_EQ(next.get().pdispVal, nullptr);
}

TEST_F(OdbcModelDb, CursorAndStateFollowAdosRules) {
  start();
  const ComRef connection = openConnection();
  const ComRef rs = create(u"ADODB.recordset");
  ASSERT_EQ(openRecordset(rs, kReport, connection), S_OK);
  const ComRef sizeField =
      getObject(getObject(rs, u"Fields"), u"Item", {FieldValue::text(u"size")});
  FieldValue v;

  // From the first row MovePrevious reaches BOF without error, then fails.
  EXPECT_EQ(call(rs, u"MovePrevious"), S_OK);
  EXPECT_TRUE(boolOf(rs, u"BOF"));
  EXPECT_EQ(get(sizeField, u"Value", v), kNoCurrentRecord);
  EXPECT_EQ(call(rs, u"MovePrevious"), kNoCurrentRecord);
  EXPECT_EQ(call(rs, u"MoveFirst"), S_OK);
  ASSERT_EQ(get(sizeField, u"Value", v), S_OK);
  EXPECT_EQ(v.get().lVal, 1280);

  // Open on an open Recordset fails and sends nothing (the ALTER below is
  // the second batch the server sees).
  EXPECT_EQ(openRecordset(rs, kReport, connection), kObjectOpen);

  EXPECT_EQ(call(rs, u"Close"), S_OK);
  EXPECT_EQ(int32Of(rs, u"State"), 0);
  EXPECT_EQ(call(rs, u"Close"), kObjectClosed);
  EXPECT_EQ(call(rs, u"MoveNext"), kObjectClosed);
  EXPECT_EQ(get(sizeField, u"Value", v), kObjectClosed);

  // A row set with columns and no rows is open, at BOF and EOF at once.
  ASSERT_EQ(openRecordset(rs, u"select * from Emptydb..sysfiles", connection), S_OK);
  EXPECT_EQ(int32Of(rs, u"State"), 1);
  EXPECT_TRUE(boolOf(rs, u"BOF"));
  EXPECT_TRUE(boolOf(rs, u"EOF"));
  EXPECT_EQ(call(rs, u"MoveFirst"), kNoCurrentRecord);
  EXPECT_EQ(call(rs, u"MoveNext"), kNoCurrentRecord);
  EXPECT_EQ(call(rs, u"Close"), S_OK);

  // A statement that returns no rows runs and leaves the Recordset closed.
  ASSERT_EQ(openRecordset(rs, u"ALTER DATABASE Maroveldb SET RECOVERY SIMPLE", connection), S_OK);
  EXPECT_EQ(int32Of(rs, u"State"), 0);
  const std::string state = stateAfter(3);
  EXPECT_EQ(jsonField(state, "statements"), "1");
  EXPECT_EQ(jsonPath(state, {"databases", "Maroveldb", "recovery"}), "SIMPLE");
  EXPECT_EQ(db_.eventsOf("batch").size(), 3u);
  FieldValue next;
  EXPECT_EQ(get(rs, u"NextRecordset", next), S_OK);
  EXPECT_EQ(next.get().pdispVal, nullptr);
  EXPECT_EQ(call(rs, u"Close"), kObjectClosed);

  // The same Connection serves the next Recordset.
  const ComRef again = create(u"ADODB.Recordset");
  ASSERT_EQ(openRecordset(again, kReport, connection), S_OK);
  EXPECT_EQ(int32Of(again, u"State"), 1);
}

// As in ADO, Open answers for the batch's first result; the step that
// reaches a later statement's failure fails, once. Every result is read.
TEST_F(OdbcModelDb, ALaterFailingStatementFailsTheNextStepAndTheRestOfTheBatchStillRuns) {
  start();
  const ComRef connection = openConnection();
  const ComRef rs = create(u"ADODB.recordset");
  ASSERT_EQ(openRecordset(rs, kCleanupWithBadFile, connection), S_OK);
  EXPECT_EQ(int32Of(rs, u"State"), 0);
  FieldValue next;
  EXPECT_EQ(get(rs, u"NextRecordset", next), kProviderError);
  ASSERT_EQ(get(rs, u"NextRecordset", next), S_OK);
  EXPECT_EQ(next.get().pdispVal, nullptr);
  EXPECT_NE(text::toUtf8(lastDiagnostics(connection.get())).find("8985"), std::string::npos)
      << text::toUtf8(lastDiagnostics(connection.get()));

  // A failing first statement fails the Open itself.
  EXPECT_EQ(openRecordset(rs, u"select * from nosuchtable; select 1", connection), kProviderError);
  EXPECT_EQ(int32Of(rs, u"State"), 0);

  // The connection goes on; this batch also makes sure the server has dealt
  // with anything the first ones left behind.
  EXPECT_EQ(openRecordset(rs, kReport, connection), S_OK);

  stateAfter(3);
  const auto states = db_.eventsOf("state");
  ASSERT_EQ(states.size(), 4u);
  const std::string& state = states[1];  // after the cleanup batch
  EXPECT_EQ(jsonField(state, "batch"), "completed");
  EXPECT_EQ(jsonField(state, "statements"), "4");
  // Was BULK_LOGGED: the last statement, after the failing shrink, ran.
  EXPECT_EQ(jsonPath(state, {"databases", "Maroveldb", "recovery"}), "FULL");
}

TEST_F(OdbcModelDb, AConnectionDroppedMidBatchFailsTheBatch) {
  std::string scenario = kFiles;
  start(scenario + "fault disconnect \"SHRINKFILE\"\n");
  const ComRef connection = openConnection();
  const ComRef rs = create(u"ADODB.recordset");
  ASSERT_EQ(openRecordset(rs, kCleanupWithBadFile, connection), S_OK);  // USE went through
  FieldValue next;
  EXPECT_EQ(get(rs, u"NextRecordset", next), kProviderError);
  const std::string diagnostics = text::toUtf8(lastDiagnostics(connection.get()));
  EXPECT_TRUE(diagnostics.find("08S01") != std::string::npos ||
              diagnostics.find("20017") != std::string::npos)
      << diagnostics;
  // Later statements on the dead connection fail at once, at Open.
  EXPECT_EQ(openRecordset(rs, kReport, connection), kProviderError);
  EXPECT_EQ(call(connection, u"Close"), S_OK);
}

TEST_F(OdbcModelDb, AStatementTheServerSitsOnFailsAtTheCommandTimeout) {
  std::string scenario = kFiles;
  start(scenario + "fault batch-delay 10000\n");
  setDefaultCommandTimeout(1);
  const ComRef connection = openConnection();
  setDefaultCommandTimeout(30);
  EXPECT_EQ(int32Of(connection, u"CommandTimeout"), 1);
  const ComRef rs = create(u"ADODB.recordset");
  EXPECT_EQ(openRecordset(rs, kReport, connection), kProviderError);
  EXPECT_NE(text::toUtf8(lastDiagnostics(connection.get())).find("HYT00"), std::string::npos)
      << text::toUtf8(lastDiagnostics(connection.get()));
  EXPECT_TRUE(db_.waitForEvents("attention", 1));
}

}  // namespace

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// A TCP connection to the stand-in that says nothing; -1 when it failed.
int silentClient(const std::string& address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(testsupport::Standin::port()));
  ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// A statement the server never answers, not even its cancel, ends with the
// timeout and the link said lost, so that it reads apart from a statement
// that was only cancelled. With the connection's socket known, the watch cuts
// it after the grace (20017); when a second socket appeared while it logged
// in, the socket can't be told, and the driver's own second timeout ends it
// (said as 08S01).
struct SilentCase {
  const char* name;
  bool secondSocketDuringLogin;
  const char* linkSaid;
  const char* notSaid;
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class SilentStatement : public OdbcModelDb, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentStatement, EndsWithTheTimeoutAndTheLinkSaidLost) {
  const SilentCase& c = GetParam();
  if (c.secondSocketDuringLogin && kThreadSanitizer) {
    // The login then looks at a descriptor another thread is making, with no
    // order between the two: that is the case, and ThreadSanitizer says so.
    GTEST_SKIP() << "a socket of another thread, unsynchronised on purpose";
  }
  start(std::string(kFiles) + "fault login-delay 1000\nfault silent-from \"SHRINKFILE\"\n");
  setDefaultCommandTimeout(2);
  const ComRef connection = create(u"ADODB.Connection");
  setDefaultCommandTimeout(30);
  int second = -1;
  {
    testsync::RunOnThread meanwhile([&] {
      if (!c.secondSocketDuringLogin) return;
      platform::sleepMs(200);  // the login waits 1 s for its answer
      second = silentClient(db_.address());
    });
    ASSERT_EQ(open(connection, toolString()), S_OK)
        << text::toUtf8(lastDiagnostics(connection.get()));
  }
  if (c.secondSocketDuringLogin) {
    ASSERT_GE(second, 0);
    ::close(second);
  }

  const ComRef rs = create(u"ADODB.recordset");
  EXPECT_EQ(openRecordset(rs, u"DBCC SHRINKFILE (N'MarovelDB_log', 11, TRUNCATEONLY)", connection),
            kProviderError);
  const std::string said = text::toUtf8(lastDiagnostics(connection.get()));
  EXPECT_NE(said.find("HYT00"), std::string::npos) << said;
  EXPECT_NE(said.find(c.linkSaid), std::string::npos) << said;
  EXPECT_EQ(said.find(c.notSaid), std::string::npos) << said;
  // The connection is dead: the next statement fails at Open, at once.
  EXPECT_EQ(openRecordset(rs, kReport, connection), kProviderError);
  EXPECT_NE(text::toUtf8(lastDiagnostics(connection.get())).find("08S01"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentStatement,
    ::testing::Values(SilentCase{"SocketKnownCutAfterTheGrace", false, "20017", "08S01"},
                      SilentCase{"SocketUnknownGivenUpByTheDriver", true, "08S01", "20017"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
