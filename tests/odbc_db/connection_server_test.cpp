// rg_ShuJuKu_ODBCShuJuKu through the odbc backend, unixODBC and the FreeTDS
// driver, against the SQL Server stand-in on a loopback address.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/odbc_model/odbc_model.h"
#include "standin.h"

namespace {

const char kScenario[] =
    "database Maroveldb recovery FULL\n"
    "file MarovelDB data size 1280\n"
    "file MarovelDB_log log size 130\n";

Text u16(const std::string& s) { return text::fromUtf8(s); }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class ConnectionAgainstServer : public ::testing::Test {
 protected:
  void TearDown() override { odbcmodel::setDefaultConnectionTimeout(15); }
  int32_t connect(const std::string& serverValue, const Text& database, const std::string& pw) {
    return db_.connect(u16(serverValue), database, u"sa", u16(pw));
  }

  testsupport::Standin server_;
  rg_ShuJuKu_ODBCShuJuKu db_;
};

TEST_F(ConnectionAgainstServer, ConnectHoldsOneHundredServerConnectionsAndReconnectReplacesThem) {
  ASSERT_TRUE(server_.start(kScenario));
  ASSERT_EQ(connect(server_.address(), u"Maroveldb", server_.password()), 1);
  EXPECT_TRUE(server_.waitForOpenConnections(100));
  EXPECT_EQ(db_.pooledCount(), 100);
  EXPECT_TRUE(db_.lastMessages().empty());  // a login's own 5701 and 5703 are no reasons
  const auto logins = server_.eventsOf("login");
  ASSERT_EQ(logins.size(), 100u);
  for (const auto& login : logins) {
    EXPECT_EQ(testsupport::jsonField(login, "outcome"), "ok");
    EXPECT_EQ(testsupport::jsonField(login, "user"), "sa");
    EXPECT_EQ(testsupport::jsonField(login, "database"), "Maroveldb");
  }

  // A second connect really closes the first hundred before opening its own.
  ASSERT_EQ(connect(server_.address(), u"Maroveldb", server_.password()), 1);
  EXPECT_TRUE(server_.waitForEvents("login", 200));
  EXPECT_TRUE(server_.waitForOpenConnections(100));
  EXPECT_EQ(server_.eventsOf("close").size(), 100u);

  EXPECT_EQ(db_.closeAll(), 1);
  EXPECT_TRUE(server_.waitForOpenConnections(0));
}

// One message as the pool keeps it: the server's number (or the driver's
// own), SQLSTATE, and the text after FreeTDS's prefix.
struct Said {
  int32_t number;
  Text sqlState;
  Text text;
  bool operator==(const Said&) const = default;
};

void PrintTo(const Said& s, std::ostream* os) {
  *os << s.number << ' ' << text::toUtf8(s.sqlState) << ' ' << text::toUtf8(s.text);
}

std::vector<Said> said(const std::vector<DatabaseMessage>& messages) {
  const Text prefix = u"[FreeTDS][SQL Server]";
  std::vector<Said> out;
  for (const DatabaseMessage& m : messages) {
    const bool prefixed = m.description.starts_with(prefix);
    out.push_back(
        {m.nativeError, m.sqlState,
         prefixed ? m.description.substr(prefix.size()) : u"(no prefix) " + m.description});
  }
  return out;
}

// Refusals must come back at once, not after the login timeout: the timeout
// is set far beyond the test's own time limit, so waiting for it fails the test.
struct Refusal {
  const char* what;
  Text database;
  bool wrongPassword;
  bool portClosed;
  const char* outcome;  // the stand-in's login outcome; empty: no login at all
  std::vector<Said> messages;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class ConnectRefused : public ConnectionAgainstServer,
                       public ::testing::WithParamInterface<Refusal> {};

TEST_P(ConnectRefused, AnswersZeroAfterTheFirstOpen) {
  const Refusal& c = GetParam();
  odbcmodel::setDefaultConnectionTimeout(600);
  ASSERT_TRUE(server_.start(kScenario));
  if (c.portClosed) server_.stop();

  EXPECT_EQ(
      connect(server_.address(), c.database, c.wrongPassword ? "Wrong#1" : server_.password()), 0);
  EXPECT_EQ(db_.pooledCount(), 0);
  EXPECT_EQ(db_.openedConnections(), 1);
  // In the order the driver hands them out: FreeTDS puts the login's 18456
  // (class 14) before the 4060 (class 11) that the server sent first.
  EXPECT_EQ(said(db_.lastMessages()), c.messages);
  const auto logins = server_.eventsOf("login");
  if (c.portClosed) {
    EXPECT_TRUE(logins.empty());
  } else {
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(testsupport::jsonField(logins[0], "outcome"), c.outcome);
  }
}

const Said kLoginFailed{18456, u"42000", u"Login failed for user 'sa'."};
const Said kNoDataSource{0, u"08001", u"Unable to connect to data source"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectRefused,
    ::testing::Values(
        Refusal{"wrong_password",
                u"Maroveldb",
                true,
                false,
                "wrong-password",
                {kLoginFailed, kNoDataSource}},
        Refusal{"unknown_database",
                u"Nosuchdb",
                false,
                false,
                "unknown-database",
                {kLoginFailed,
                 {4060, u"42000",
                  u"Cannot open database \"Nosuchdb\" requested by the login. The login failed."},
                 kNoDataSource}},
        Refusal{"closed_port",
                u"Maroveldb",
                false,
                true,
                "",
                {{20009, u"08S01",
                  u"Unable to connect: Adaptive Server is unavailable or does not exist"},
                 kNoDataSource}}),
    [](const auto& tc) { return std::string(tc.param.what); });

// Passwords that must go in braces, or keep blanks at their ends, reach the
// server whole: through the connection string, the model's rewriting for
// FreeTDS and FreeTDS's own reading of it.
TEST_F(ConnectionAgainstServer, PasswordsWithBracesSemicolonsAndBlanksLogIn) {
  const std::string passwords[] = {"Pa}ss#1", "{Pa}}ss#1}", "Pa;ss#1", "Pa;uid=x;pwd=y",
                                   " Pass#1", "Pass#1\t",   "  "};
  for (const std::string& password : passwords) {
    SCOPED_TRACE("password [" + password + "]");
    server_.usePassword(password);
    ASSERT_TRUE(server_.start(kScenario));
    EXPECT_EQ(connect(server_.address(), u"Maroveldb", password), 1);
    const auto logins = server_.eventsOf("login");
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(testsupport::jsonField(logins.back(), "outcome"), "ok");
    db_.closeAll();
    server_.stop();
  }
}

TEST_F(ConnectionAgainstServer, ASilentServerAnswersZeroAfterTheLoginTimeout) {
  odbcmodel::setDefaultConnectionTimeout(2);
  ASSERT_TRUE(server_.start(std::string(kScenario) + "fault no-answer\n"));
  EXPECT_EQ(connect(server_.address(), u"Maroveldb", server_.password()), 0);
  EXPECT_EQ(db_.openedConnections(), 1);
  EXPECT_TRUE(server_.eventsOf("login").empty());
  const std::vector<DatabaseMessage>& messages = db_.lastMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].sqlState, u"HYT00") << text::toUtf8(messages[0].description);
}

TEST_F(ConnectionAgainstServer, AServerValueCannotChooseTheDatabase) {
  ASSERT_TRUE(server_.start(kScenario));
  // The address alone works, so what follows is down to the injected text.
  ASSERT_EQ(connect(server_.address(), u"Maroveldb", server_.password()), 1);
  db_.closeAll();
  ASSERT_TRUE(server_.waitForOpenConnections(0));

  // Braced, the whole value is the server name: no such host, and no login
  // anywhere but Maroveldb.
  EXPECT_EQ(connect(server_.address() + ";database=master", u"Maroveldb", server_.password()), 0);
  db_.closeAll();
  for (const auto& login : server_.eventsOf("login")) {
    EXPECT_EQ(lower(testsupport::jsonField(login, "database")), "maroveldb") << login;
  }
}

}  // namespace
