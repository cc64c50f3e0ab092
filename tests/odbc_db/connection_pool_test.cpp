// rg_ShuJuKu_ODBCShuJuKu against the scripted ADO: the pool's filling,
// order, growth, failures and teardown.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "tests/odbc_db/fake_ado.h"

namespace {

using fakeado::FakeAdo;

const Text kServer = u"10.0.0.7";
const Text kDatabase = u"Maroveldb";
const Text kUser = u"sa";
const Text kPassword = u"s3cret";
// What connect must build from the four values above; none of them needs braces.
const Text kExpectedString =
    u"driver={sql server};server=10.0.0.7;database=Maroveldb;uid=sa;pwd=s3cret";

// Receives poolEmpty.
class Listener : public ObjectBase {
 public:
  // Bound to poolEmptyEvent with this listener as the target: it counts each raise and records
  // which object raised it, and its answer is always 0.
  static int32_t onPoolEmpty(ObjectBase* target, ObjectBase* sender, int32_t) {
    auto* self = static_cast<Listener*>(target);
    ++self->raised;
    self->lastSender = sender;
    return 0;
  }
  int raised = 0;
  ObjectBase* lastSender = nullptr;
  // Passed to bind through get(); the handler casts the target it receives back to Listener.
  SelfLink link{this};
};

class ConnectionPool : public ::testing::Test {
 protected:
  int32_t connect() { return db_->connect(kServer, kDatabase, kUser, kPassword); }
  // One take; answers the fake connection's id, -1 for none.
  int take(ComRef& out) {
    rg_ShuJuKu_ShiFouChengGong result;
    // takeConnection fills out and answers that same reference; success is 1 exactly when a
    // connection was handed out.
    ComRef& answered = db_->takeConnection(out, result);
    EXPECT_EQ(&answered, &out);
    EXPECT_EQ(result.success, out.empty() ? 0 : 1);
    return FakeAdo::idOf(out);
  }

  FakeAdo ado_;  // first: outlives the connection under test
  // Held by pointer so a test can destroy the pool while the fake still lives.
  std::unique_ptr<rg_ShuJuKu_ODBCShuJuKu> db_ = std::make_unique<rg_ShuJuKu_ODBCShuJuKu>();
};

TEST_F(ConnectionPool, ConnectOpensOneHundredAndSetsTheCursorOnEveryPooledOneEachTime) {
  ASSERT_EQ(connect(), 1);

  const auto opens = ado_.callsTo("Connection", "Open");
  ASSERT_EQ(opens.size(), 100u);
  for (const auto* open : opens) {
    ASSERT_EQ(open->args.size(), 4u);
    // Every login gets the whole connection string, empty second and third arguments, and the
    // option below.
    EXPECT_EQ(open->args[0].value.toText(), kExpectedString);
    EXPECT_EQ(open->args[1].value.toText(), u"");
    EXPECT_EQ(open->args[2].value.toText(), u"");
    EXPECT_EQ(open->args[3].type, VT_I4);
    EXPECT_EQ(open->args[3].value.get().lVal, -1);  // synchronous
  }

  // Each openPooled sets the cursor on the whole pool: 1 + 2 + ... + 100.
  const auto writes = ado_.callsTo("Connection", "CursorLocation");
  EXPECT_EQ(writes.size(), 5050u);
  std::vector<int> perConnection(100);
  for (const auto* w : writes) {
    EXPECT_TRUE(w->put);
    EXPECT_EQ(w->args.back().value.get().lVal, 3);
    ++perConnection[static_cast<size_t>(w->id)];
  }
  // Connection i is in the pool for the opens of i through 99, so it sees 100 - i writes: 100 for
  // the first, 1 for the last.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(perConnection[static_cast<size_t>(i)], 100 - i) << i;

  EXPECT_EQ(db_->pooledCount(), 100);
  EXPECT_EQ(db_->openedConnections(), 100);
  EXPECT_TRUE(db_->growthEnabled());
  EXPECT_EQ(db_->lastConnectionString(), kExpectedString);
  EXPECT_EQ(ado_.count("Connection", "Close"), 0);
}

TEST_F(ConnectionPool, HandsOutInOpeningOrderAndStartsAgainAfterTheHundredth) {
  ASSERT_EQ(connect(), 1);
  // Each connection is given back at once, so ids cycle 0 to 99: take 150 gets connection 50, and
  // no new connection is made.
  for (int i = 0; i < 250; ++i) {
    ComRef c;
    ASSERT_EQ(take(c), i % 100) << "take " << i;
    db_->returnConnection(c);
  }
  EXPECT_EQ(ado_.connections().size(), 100u);
  EXPECT_EQ(db_->pooledCount(), 100);
}

// A connect that ends early, then a retry that must start from an empty pool.
struct EarlyEnd {
  const char* what;
  int openFailsFor;  // connection id whose Open fails, -1 none
  // connect's answer, then the Open calls, the pooled connections and the openedConnections it
  // leaves.
  int32_t answer;
  size_t opens;
  int pooled;
  int opened;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const EarlyEnd& c, std::ostream* os) { *os << c.what; }

class ConnectEndsEarly : public ConnectionPool, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(ConnectEndsEarly, KeepsOnlyOpenConnectionsAndTheNextConnectStartsAfresh) {
  const EarlyEnd& c = GetParam();
  ado_.openSucceeds = [&](int id) { return id != c.openFailsFor; };

  EXPECT_EQ(connect(), c.answer);
  EXPECT_EQ(ado_.callsTo("Connection", "Open").size(), c.opens);
  EXPECT_EQ(db_->pooledCount(), c.pooled);
  // openedConnections counts the attempt that failed too: the midway case gives 50 opened against
  // 49 pooled.
  EXPECT_EQ(db_->openedConnections(), c.opened);
  EXPECT_TRUE(db_->growthEnabled());
  if (c.openFailsFor >= 0) {
    // Not pooled: only the fake's own reference is left on it.
    EXPECT_EQ(FakeAdo::references(ado_.connections()[static_cast<size_t>(c.openFailsFor)]), 1u);
  }

  // Connections made so far; the retry's connections are numbered from here.
  const size_t firstRound = ado_.connections().size();
  ado_.openSucceeds = [](int) { return true; };
  // The retry closes what the earlier connect left pooled and logs in a fresh hundred.
  ASSERT_EQ(connect(), 1);
  // Exactly the pooled ones were closed, once each, and let go.
  const auto closes = ado_.callsTo("Connection", "Close");
  ASSERT_EQ(closes.size(), static_cast<size_t>(c.pooled));
  // Closes run in id order; in the midway case that is ids 0 to 48, and 49, never pooled, is not
  // closed.
  for (int i = 0; i < c.pooled; ++i) EXPECT_EQ(closes[static_cast<size_t>(i)]->id, i);
  for (size_t i = 0; i < firstRound; ++i) EXPECT_EQ(FakeAdo::references(ado_.connections()[i]), 1u);
  EXPECT_EQ(db_->pooledCount(), 100);
  EXPECT_EQ(db_->openedConnections(), 100);
  ComRef head;
  // The head is the retry's first connection: 100, 1 or 50 by case.
  EXPECT_EQ(take(head), static_cast<int>(firstRound));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectEndsEarly,
                         ::testing::Values(EarlyEnd{"all open", -1, 1, 100, 100, 100},
                                           EarlyEnd{"unreachable server", 0, 0, 1, 0, 1},
                                           EarlyEnd{"open fails midway", 49, 0, 50, 49, 50}),
                         [](const auto& tc) {
                           // Test names take only letters, digits and underscores, so each blank
                           // becomes an underscore.
                           std::string name = tc.param.what;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

TEST_F(ConnectionPool, AConnectionThatCannotBeCreatedEndsConnectAndGrowthWithZero) {
  // The fake refuses to create connection 30 and after, so connect stops with 30 opened.
  ado_.refuseConnectionsFrom = 30;
  EXPECT_EQ(connect(), 0);
  EXPECT_EQ(ado_.callsTo("Connection", "Open").size(), 30u);
  EXPECT_EQ(db_->pooledCount(), 30);
  EXPECT_EQ(db_->openedConnections(), 30);

  // Drain the pool: a take that finds it empty cannot grow it either.
  ComRef c;
  // Draining the 30 leaves the pool empty; the next take would grow it, but creation is still
  // refused, so it answers -1 and nothing more is opened.
  for (int i = 0; i < 30; ++i) take(c);
  EXPECT_EQ(take(c), -1);
  EXPECT_EQ(db_->openedConnections(), 30);
}

TEST_F(ConnectionPool, GrowsOneConnectionPerEmptyTakeUpToThreeHundredAndNoFurther) {
  Listener listener;
  // Bound before connect so every raise during the test is counted.
  db_->poolEmptyEvent().bind(&Listener::onPoolEmpty, listener.link.get(), 0);
  ASSERT_EQ(connect(), 1);

  std::vector<ComRef> borrowed(100);
  for (auto& c : borrowed) take(c);
  ASSERT_EQ(db_->pooledCount(), 0);
  // Taking the whole hundred raises nothing: the pool was never empty at a take.
  EXPECT_EQ(listener.raised, 0);

  for (int k = 0; k < 200; ++k) {
    ComRef grown;
    // Each take on an empty pool raises poolEmpty once and logs in one new connection, numbered
    // 100 + k, that goes straight to the caller.
    ASSERT_EQ(take(grown), 100 + k);
    // Handed out, not also left standing in the pool.
    ASSERT_EQ(db_->pooledCount(), 0);
    borrowed.push_back(grown);
  }
  EXPECT_EQ(db_->openedConnections(), 300);
  EXPECT_EQ(listener.raised, 200);
  EXPECT_EQ(listener.lastSender, db_.get());

  ComRef none;
  // At 300 opened the take still raises poolEmpty, the 201st time, but creates nothing.
  EXPECT_EQ(take(none), -1);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(ado_.connections().size(), 300u);  // nothing created at 300
  EXPECT_EQ(listener.raised, 201);
  // Each grown connection opened as the first hundred did.
  const auto opens = ado_.callsTo("Connection", "Open");
  ASSERT_EQ(opens.size(), 300u);
  for (const auto* open : opens) {
    ASSERT_EQ(open->args.size(), 4u);
    EXPECT_EQ(open->args[0].value.toText(), kExpectedString) << "connection " << open->id;
  }

  // A grown connection given back stands in the pool once.
  db_->returnConnection(borrowed.back());
  EXPECT_EQ(db_->pooledCount(), 1);
}

TEST_F(ConnectionPool, AGrownConnectionThatFailsToOpenIsNeitherHandedOutNorPooled) {
  ASSERT_EQ(connect(), 1);
  std::vector<ComRef> borrowed(100);
  // Emptying the pool makes the next take try to grow it.
  for (auto& c : borrowed) take(c);
  ado_.openSucceeds = [](int) { return false; };
  ComRef none;
  EXPECT_EQ(take(none), -1);
  EXPECT_EQ(db_->pooledCount(), 0);
  EXPECT_EQ(ado_.connections().size(), 101u);
  // The connection made for the failed take, number 100, is let go: only the fake's reference
  // remains.
  EXPECT_EQ(FakeAdo::references(ado_.connections().back()), 1u);
}

TEST_F(ConnectionPool, TakeBeforeAnyConnectRaisesPoolEmptyAndCreatesNothing) {
  Listener listener;
  db_->poolEmptyEvent().bind(&Listener::onPoolEmpty, listener.link.get(), 7);
  ComRef c;
  // With nothing pooled and no connect yet, the take raises poolEmpty once but makes no ADO call
  // at all.
  EXPECT_EQ(take(c), -1);
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(listener.raised, 1);
  EXPECT_TRUE(ado_.connections().empty());
  EXPECT_TRUE(ado_.calls.empty());
}

TEST_F(ConnectionPool, CloseAllOnAnEmptyPoolMakesNoCall) {
  // Nothing to close still counts as success: 1, with no ADO call.
  EXPECT_EQ(db_->closeAll(), 1);
  EXPECT_TRUE(ado_.calls.empty());
}

TEST_F(ConnectionPool, DestructionReleasesEachPooledConnectionOnceWithoutClosingIt) {
  ASSERT_EQ(connect(), 1);
  // Two references each: the fake's and the pool's.
  for (const ComRef& c : ado_.connections()) ASSERT_EQ(FakeAdo::references(c), 2u);
  db_.reset();
  for (const ComRef& c : ado_.connections()) EXPECT_EQ(FakeAdo::references(c), 1u);
  // Destruction releases the pool's reference but never calls Close.
  EXPECT_EQ(ado_.count("Connection", "Close"), 0);
}

TEST_F(ConnectionPool, KeepAliveSendsAQueryTheServerUnderstandsAndClosesIt) {
  ASSERT_EQ(connect(), 1);
  // Cleared so only the keep-alive's own calls are counted.
  ado_.calls.clear();
  auto& timer = db_->keepAliveTimerForTest();
  // Raising the timer's event by hand runs the keep-alive once, without waiting for the timer.
  timer.timerFired.raise(&timer);

  ASSERT_EQ(ado_.recordsets().size(), 1u);
  const auto opens = ado_.callsTo("Recordset", "Open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0]->args[0].value.toText(), u"select @@version");
  EXPECT_EQ(opens[0]->args[1].objectId, 0);  // the pool's head
  EXPECT_EQ(ado_.count("Recordset", "Close"), 1);
  EXPECT_EQ(FakeAdo::references(ado_.recordsets()[0]), 1u);  // its record set is gone
}

struct StringCase {
  Text server, database, user, password, expected;
};

// Names each case by its expected string, converted to UTF-8.
void PrintTo(const StringCase& c, std::ostream* os) { *os << text::toUtf8(c.expected); }

class ConnectionString : public ::testing::TestWithParam<StringCase> {};

TEST_P(ConnectionString, BracesEveryValueThatCouldAddAnAttributeAndCredentialsWithBlankEnds) {
  const StringCase& c = GetParam();
  EXPECT_EQ(rg_ShuJuKu_ODBCShuJuKu::buildConnectionString(c.server, c.database, c.user, c.password),
            c.expected);
}

// Braces go around a value that holds ';' or '}' or begins with '{', and each '}' inside is
// doubled: a}b;c gives {a}}b;c}, {x gives {{x}, and x} gives {x}}}. Values like p=w or h,1433 stay
// bare.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionString,
    ::testing::Values(
        StringCase{u"127.0.0.1", u"Maroveldb", u"sa", u"pw",
                   u"driver={sql server};server=127.0.0.1;database=Maroveldb;uid=sa;pwd=pw"},
        StringCase{u"", u"Maroveldb", u"sa", u"",
                   u"driver={sql server};server=;database=Maroveldb;uid=sa;pwd="},
        StringCase{u"127.0.0.5;database=master", u"Maroveldb", u"sa", u"pw",
                   u"driver={sql server};server={127.0.0.5;database=master};database=Maroveldb;"
                   u"uid=sa;pwd=pw"},
        StringCase{u"h", u"d", u"sa", u"a}b;c",
                   u"driver={sql server};server=h;database=d;uid=sa;pwd={a}}b;c}"},
        StringCase{u"h", u"d", u"sa", u"{x",
                   u"driver={sql server};server=h;database=d;uid=sa;pwd={{x}"},
        StringCase{u"h", u"d", u"sa", u"x}",
                   u"driver={sql server};server=h;database=d;uid=sa;pwd={x}}}"},
        StringCase{u"h,1433", u"d", u"s a", u"p=w",
                   u"driver={sql server};server=h,1433;database=d;uid=s a;pwd=p=w"},
        // Blanks at a credential's ends would be trimmed by the driver.
        StringCase{u"h", u"d", u"sa", u" pw",
                   u"driver={sql server};server=h;database=d;uid=sa;pwd={ pw}"},
        StringCase{u"h", u"d", u"sa", u"pw\t",
                   u"driver={sql server};server=h;database=d;uid=sa;pwd={pw\t}"},
        // A server or database goes in as given, blanks and all: braces only where
        // a value could add an attribute.
        StringCase{u" h ", u" d", u"sa ", u"pw",
                   u"driver={sql server};server= h ;database= d;uid={sa };pwd=pw"}));

}  // namespace
