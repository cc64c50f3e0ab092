// rg_ShuJuKu_ODBCJiLuJi against the scripted ADO: borrowing, the calls that
// open a statement, the select guard, `mode` and close, stepping through a
// batch's results.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "tests/odbc_db/fake_ado.h"

namespace {

using fakeado::FakeAdo;
using fakeado::Step;

// Eight statements starting with "USE", so the select guard lets them through.
const Text kBatch =
    u"USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    u"MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    u"TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH "
    u"NO_WAIT;ALTER DATABASE MarovelDB SET RECOVERY FULL;";

class RecordSet : public ::testing::Test {
 protected:
  // Every test starts connected, with two scripted rows and an empty call log, so only the test's
  // own calls are recorded.
  void SetUp() override {
    ASSERT_EQ(db_.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), 1);
    ado_.rows = {{{u"name", FieldValue::text(u"MarovelDB")}},
                 {{u"name", FieldValue::text(u"MarovelDB_log")}}};
    ado_.calls.clear();
  }
  // The members called on the record set's own Recordset, in order.
  std::vector<std::string> recordsetCalls() const {
    std::vector<std::string> names;
    for (const auto& c : ado_.calls) {
      // Id 0 is the first Recordset the fake creates, which the record set uses in these tests.
      if (c.kind == "Recordset" && c.id == 0) names.push_back(c.member);
    }
    return names;
  }
  // Takes a connection and returns it at once, showing which connection the pool hands out next.
  int nextHandedOut() {
    ComRef c;
    rg_ShuJuKu_ShiFouChengGong result;
    db_.takeConnection(c, result);
    db_.returnConnection(c);
    return FakeAdo::idOf(c);
  }

  // ado_ is declared first, so it is destroyed last, after db_ and rs_ have released the objects
  // it made.
  FakeAdo ado_;  // first: outlives everything below
  rg_ShuJuKu_ODBCShuJuKu db_;
  rg_ShuJuKu_ODBCJiLuJi rs_;
};

// Query writes CursorLocation 3, then calls Open with the text as a BSTR, connection 0 as
// VT_UNKNOWN and three -1 values, then calls MovePrevious. The connection is returned to the pool
// during the query, so the pool holds all 100 again. Connection 0 is now at the tail, so the next
// one handed out is 1.
TEST_F(RecordSet, QueryOpensOnABorrowedConnectionThatIsAlreadyBackInThePool) {
  ASSERT_EQ(rs_.query(u"select * from [Maroveldb].[dbo].[sysfiles]", &db_), 1);
  EXPECT_EQ(rs_.mode(), 1);
  EXPECT_EQ(recordsetCalls(), (std::vector<std::string>{"CursorLocation", "Open", "MovePrevious"}));

  const auto cursor = ado_.callsTo("Recordset", "CursorLocation");
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_TRUE(cursor[0]->put);
  EXPECT_EQ(cursor[0]->args.back().value.get().lVal, 3);

  const auto open = ado_.callsTo("Recordset", "Open");
  ASSERT_EQ(open.size(), 1u);
  const auto& args = open[0]->args;
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[0].type, VT_BSTR);
  EXPECT_EQ(args[0].value.toText(), u"select * from [Maroveldb].[dbo].[sysfiles]");
  EXPECT_EQ(args[1].type, VT_UNKNOWN);
  EXPECT_EQ(args[1].objectId, 0);
  for (size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(args[i].type, VT_I4);
    EXPECT_EQ(args[i].value.get().lVal, -1);
  }

  EXPECT_EQ(FakeAdo::idOf(rs_.heldConnection()), 0);
  EXPECT_EQ(db_.pooledCount(), 100);
  EXPECT_EQ(nextHandedOut(), 1);  // connection 0 went back to the tail
  // The argument variants were cleared: the pool, the record set and the fake hold it.
  EXPECT_EQ(FakeAdo::references(ado_.connections()[0]), 3u);
}

// A failed Open answers 0 with mode 1 and skips MovePrevious.
TEST_F(RecordSet, AFailedOpenAnswersZeroWithoutMovePrevious) {
  ado_.statementFails = [](const Text&) { return true; };
  EXPECT_EQ(rs_.query(u"select nosuchcolumn", &db_), 0);
  EXPECT_EQ(rs_.mode(), 1);
  EXPECT_EQ(recordsetCalls(), (std::vector<std::string>{"CursorLocation", "Open"}));
}

// The second query borrows connection 1 and fails, because the first Recordset is still open.
// After close, queries work again.
TEST_F(RecordSet, ASecondQueryWithoutCloseFailsOnANewlyBorrowedConnection) {
  ASSERT_EQ(rs_.query(u"select 1", &db_), 1);
  EXPECT_EQ(rs_.query(u"select 2", &db_), 0);
  EXPECT_EQ(FakeAdo::idOf(rs_.heldConnection()), 1);
  EXPECT_EQ(rs_.close(), 1);
  EXPECT_EQ(rs_.query(u"select 3", &db_), 1);
}

// A null pointer and a null object behave alike: query and execute answer 0, set mode to 1 and 2,
// leave the held connection as it was, and make no ADO call.
TEST_F(RecordSet, ANullConnectionObjectAnswersZeroAndSendsNothing) {
  ASSERT_EQ(rs_.query(u"select 1", &db_), 1);
  ASSERT_EQ(rs_.close(), 1);
  ado_.calls.clear();
  rg_ShuJuKu_ODBCShuJuKu nullObject;
  nullObject.setNullObject(true);

  for (rg_ShuJuKu_ODBCShuJuKu* none :
       {static_cast<rg_ShuJuKu_ODBCShuJuKu*>(nullptr), &nullObject}) {
    EXPECT_EQ(rs_.query(u"select 1", none), 0);
    EXPECT_EQ(rs_.mode(), 1);
    EXPECT_EQ(rs_.execute(kBatch, none), 0);
    EXPECT_EQ(rs_.mode(), 2);
    EXPECT_EQ(FakeAdo::idOf(rs_.heldConnection()), 0);  // unchanged
  }
  EXPECT_TRUE(ado_.calls.empty());
}

TEST_F(RecordSet, NoConnectionToBeHadAnswersZeroAndEmptiesTheHeldOne) {
  ASSERT_EQ(rs_.query(u"select 1", &db_), 1);
  ASSERT_EQ(rs_.close(), 1);
  rg_ShuJuKu_ODBCShuJuKu neverConnected;
  ado_.calls.clear();

  // A database that never connected has no connection to lend. The answer is 0, mode stays 0, and
  // the held connection is emptied.
  EXPECT_EQ(rs_.query(u"select 1", &neverConnected), 0);
  EXPECT_EQ(rs_.mode(), 0);
  EXPECT_TRUE(rs_.heldConnection().empty());
  EXPECT_EQ(rs_.execute(kBatch, &neverConnected), 0);
  EXPECT_EQ(rs_.mode(), 0);
  EXPECT_TRUE(ado_.calls.empty());
}

struct GuardCase {
  Text statement;
  bool sent;
};

// Names the case in test output by the statement's start (line breaks as \n).
void PrintTo(const GuardCase& c, std::ostream* os) {
  std::string shown;
  for (char ch : text::toUtf8(c.statement.substr(0, 16))) {
    shown += ch == '\n' ? "\\n" : std::string(1, ch);
  }
  *os << '"' << shown << '"';
}

class StatementGuard : public RecordSet, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(StatementGuard, RefusesOnlyStatementsWhoseFirstSixCharactersReadSelect) {
  const GuardCase& c = GetParam();
  // The connection is taken before the check, so it is held whether or not the statement is sent.
  // A refused statement sets mode 0 and causes no Recordset call. A sent one sets mode 2 and is
  // passed to Open unchanged.
  const int32_t answer = rs_.execute(c.statement, &db_);
  // Borrowed either way: the guard comes after the connection is taken.
  EXPECT_EQ(FakeAdo::idOf(rs_.heldConnection()), 0);
  const auto opens = ado_.callsTo("Recordset", "Open");
  if (c.sent) {
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(rs_.mode(), 2);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0]->args[0].value.toText(), c.statement);
  } else {
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(rs_.mode(), 0);
    EXPECT_TRUE(recordsetCalls().empty());
  }
}

// Refused only when the first six characters are "select" in any ASCII case, so "selectivity" is
// refused too. A leading blank, newline or comment, a shorter text, the long s (U+017F) and an
// empty text are all sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementGuard,
    ::testing::Values(GuardCase{u"select 1", false}, GuardCase{u"SELECT * from t", false},
                      GuardCase{u"SeLeCt*", false}, GuardCase{u"selectivity", false},
                      GuardCase{u"select", false}, GuardCase{u" select 1", true},
                      GuardCase{u"\nselect 1", true}, GuardCase{u"/**/select 1", true},
                      GuardCase{u"selec", true},
                      GuardCase{u"\u017Felect 1", true},  // no Unicode folding
                      GuardCase{u"", true}, GuardCase{kBatch, true}));

// What `close` does after each way of leaving `mode`. Without a Recordset
// held (none made yet, or let go after an execute) it answers 0 at once.
struct CloseCase {
  // before puts the record set into a state, mode is the mode expected then, answer is close's
  // result, and callsClose says whether ADO's Close is called.
  const char* what;
  std::function<void(rg_ShuJuKu_ODBCJiLuJi&, rg_ShuJuKu_ODBCShuJuKu&)> before;
  int32_t mode;
  int32_t answer;
  bool callsClose;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.what; }

class CloseRules : public RecordSet, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRules, CloseAnswersOneWithoutACallOnlyAfterAnExecute) {
  const CloseCase& c = GetParam();
  // Close always leaves mode 0, whatever its answer.
  c.before(rs_, db_);
  EXPECT_EQ(rs_.mode(), c.mode);
  ado_.calls.clear();
  EXPECT_EQ(rs_.close(), c.answer);
  EXPECT_EQ(rs_.mode(), 0);
  EXPECT_EQ(ado_.count("Recordset", "Close"), c.callsClose ? 1 : 0);
}

using Rs = rg_ShuJuKu_ODBCJiLuJi;
using Db = rg_ShuJuKu_ODBCShuJuKu;

// "print 1" opens no rows, so close still calls Close but answers 0. After an execute the
// Recordset is already let go: close answers 1 without a call, and a second close answers 0. A
// null execute also answers 1 on close, while a null query answers 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRules,
    ::testing::Values(
        CloseCase{"new", [](Rs&, Db&) {}, 0, 0, false},
        CloseCase{"after_query", [](Rs& r, Db& d) { r.query(u"select 1", &d); }, 1, 1, true},
        CloseCase{"after_query_without_rows", [](Rs& r, Db& d) { r.query(u"print 1", &d); }, 1, 0,
                  true},
        CloseCase{"after_execute", [](Rs& r, Db& d) { r.execute(kBatch, &d); }, 2, 1, false},
        CloseCase{"second_after_execute",
                  [](Rs& r, Db& d) {
                    r.execute(kBatch, &d);
                    r.close();
                  },
                  0, 0, false},
        CloseCase{"after_refused_execute", [](Rs& r, Db& d) { r.execute(u"select 1", &d); }, 0, 0,
                  false},
        CloseCase{"after_null_query", [](Rs& r, Db&) { r.query(u"select 1", nullptr); }, 1, 0,
                  false},
        CloseCase{"after_null_execute", [](Rs& r, Db&) { r.execute(kBatch, nullptr); }, 2, 1,
                  false}),
    [](const auto& tc) { return std::string(tc.param.what); });

// In mode 2, close answers 1 without any call, so the open query stays open and the next execute
// fails again. The failed query sets mode 1, and only the close after it shuts the old query, so
// the last execute succeeds.
TEST_F(RecordSet, AQueryLeftOpenBlocksExecuteUntilACloseWithModeQuery) {
  ASSERT_EQ(rs_.query(u"select 1", &db_), 1);
  EXPECT_EQ(rs_.execute(kBatch, &db_), 0);  // the Recordset is still open
  EXPECT_EQ(rs_.mode(), 2);
  ado_.calls.clear();
  EXPECT_EQ(rs_.close(), 1);  // mode 2: no call, the query stays open
  EXPECT_TRUE(ado_.calls.empty());
  EXPECT_EQ(rs_.execute(kBatch, &db_), 0);
  EXPECT_EQ(rs_.close(), 1);
  EXPECT_EQ(rs_.query(u"select 1", &db_), 0);
  EXPECT_EQ(rs_.close(), 1);  // mode 1: closes the old query
  EXPECT_EQ(rs_.execute(kBatch, &db_), 1);
}

// execute's answer covers every statement of the batch.
struct BatchCase {
  // steps scripts NextRecordset's answers, and failForever makes every call after them fail.
  // openFails fails the Open itself. nextCalls is the expected number of NextRecordset calls.
  const char* what;
  std::vector<Step> steps;
  bool failForever;
  bool openFails;
  int32_t answer;
  int nextCalls;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.what; }

// {failure, result} `times` times over.
std::vector<Step> failureThenResult(int times) {
  std::vector<Step> steps;
  // Each pass adds a failure and then a result, so failures never come twice in a row.
  for (int i = 0; i < times; ++i) steps.insert(steps.end(), {Step::failure, Step::result});
  return steps;
}

class BatchResults : public RecordSet, public ::testing::WithParamInterface<BatchCase> {};

// Execute opens once and calls NextRecordset until the results run out. Whatever happened, a later
// query must still open.
TEST_P(BatchResults, ExecuteStepsThroughEveryResult) {
  const BatchCase& c = GetParam();
  ado_.nextSteps = c.steps;
  ado_.failForever = c.failForever;
  ado_.statementFails = [&](const Text&) { return c.openFails; };
  EXPECT_EQ(rs_.execute(kBatch, &db_), c.answer);
  EXPECT_EQ(rs_.mode(), 2);
  EXPECT_EQ(ado_.count("Recordset", "Open"), 1);
  EXPECT_EQ(ado_.count("Recordset", "NextRecordset"), c.nextCalls);
  // Whatever the stepping met, the next statement can open.
  ado_.statementFails = [](const Text&) { return false; };
  EXPECT_EQ(rs_.query(u"select 1", &db_), 1);
}

// Worked counts: each scripted step is one call, plus one final call that finds no more. Two
// results give 3, and four steps give 5. With failForever, one result and then 16 failures in a
// row end it at 17. Sixteen failure/result pairs give 32 steps plus 1, so 33. One failed step
// anywhere makes the answer 0, and a failed Open makes no NextRecordset call.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchResults,
    ::testing::Values(BatchCase{"all_read_during_open", {}, false, false, 1, 1},
                      BatchCase{"three_results", {Step::result, Step::result}, false, false, 1, 3},
                      BatchCase{"middle_fails_rest_still_read",
                                {Step::result, Step::failure, Step::result, Step::result},
                                false,
                                false,
                                0,
                                5},
                      BatchCase{"last_fails", {Step::result, Step::failure}, false, false, 0, 3},
                      BatchCase{"connection_dies", {Step::result}, true, false, 0, 17},
                      // A result between failures starts their count again.
                      BatchCase{"failures_apart_never_stop_it", failureThenResult(16), false, false,
                                0, 33},
                      BatchCase{"open_fails", {}, false, true, 0, 0}),
    [](const auto& tc) { return std::string(tc.param.what); });

TEST_F(RecordSet, MovesPassTheRecordsetsAnswersOn) {
  // Before any query there is nothing to move, so the answer is 0.
  EXPECT_EQ(rs_.moveFirst(), 0);  // not open
  ASSERT_EQ(rs_.query(u"select name from sysfiles", &db_), 1);
  // With two rows: row one, row two, then the end position all answer 1, and only the move past
  // the end answers 0.
  EXPECT_EQ(rs_.moveNext(), 1);  // from before the first row onto it
  EXPECT_EQ(rs_.moveNext(), 1);
  EXPECT_EQ(rs_.moveNext(), 1);  // onto the end position
  EXPECT_EQ(rs_.moveNext(), 0);
  EXPECT_EQ(rs_.moveFirst(), 1);
  EXPECT_EQ(rs_.mode(), 1);
}

TEST_F(RecordSet, DestructionLetsGoOfAnOpenQueryWithoutClosingIt) {
  auto own = std::make_unique<rg_ShuJuKu_ODBCJiLuJi>();
  ASSERT_EQ(own->query(u"select 1", &db_), 1);
  const ComRef recordset = ado_.recordsets().back();
  ado_.calls.clear();
  own.reset();
  EXPECT_TRUE(ado_.calls.empty());
  // Destroying an open record set calls nothing, not even Close. It only drops its references: the
  // Recordset keeps the fake's and the local copy's, and the connection keeps the pool's and the
  // fake's.
  EXPECT_EQ(FakeAdo::references(recordset), 2u);              // the fake's and ours
  EXPECT_EQ(FakeAdo::references(ado_.connections()[0]), 2u);  // the pool's and the fake's
}

}  // namespace
