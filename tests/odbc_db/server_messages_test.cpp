// What the server said, as the pool and the record set gather it from the
// scripted ADO's Connection.Errors (and, where a failure left none there, from
// the exception the call raised), DBCC SHRINKFILE's row, and what OdbcDatabase
// hands on to the workflow.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "shell/database/odbc_database.h"
#include "tests/odbc_db/fake_ado.h"
#include "workflow/workflow_texts.h"

namespace {

using fakeado::Error;
using fakeado::FakeAdo;
using fakeado::Row;
using fakeado::Step;

const Text kBatch(workflow_texts::kCleanupBatch);
const Text kPrefix = u"[Microsoft][ODBC SQL Server Driver][SQL Server]";

// Prepends the driver prefix to the text. number is not set here, so whatever Error holds by
// default passes unchanged into the expected Seen through seen().
Error message(int32_t nativeError, const char16_t* sqlState, const Text& text) {
  Error e;
  e.nativeError = nativeError;
  e.sqlState = sqlState;
  e.description = kPrefix + text;
  return e;
}

// The constants fall into three groups: refusals for connect, informational messages in state
// 01000 that come with a successful login or DBCC, and statement failures and warnings.
const Error kLoginFailed = message(18456, u"28000", u"Login failed for user 'sa'.");
const Error kNoDatabase =
    message(4060, u"42000",
            u"Cannot open database \"Maroveldb\" requested by the login. The login failed.");
const Error kTooMany = message(17809, u"08004",
                               u"Could not connect because the maximum number of '100' user "
                               u"connections has already been reached.");
const Error kContext = message(5701, u"01000", u"Changed database context to 'MarovelDB'.");
const Error kLanguage = message(5703, u"01000", u"Changed language setting to us_english.");
const Error kDbcc = message(2528, u"01000",
                            u"DBCC execution completed. If DBCC printed error messages, contact "
                            u"your system administrator.");
const Error kMirrored =
    message(1468, u"42000",
            u"The operation cannot be performed on database \"MarovelDB\" because it is involved "
            u"in a database mirroring session or an availability group.");
const Error kAlterFailed = message(5069, u"42000", u"ALTER DATABASE statement failed.");
const Error kEndInUse = message(9008, u"01000",
                                u"Cannot shrink log file 2 (MarovelDB_log) because the logical "
                                u"log file located at the end of the file is in use.");
const Error kNoObject = message(208, u"42S02", u"Invalid object name 'sys.databases'.");
const Error kNullEliminated =
    message(8153, u"01003",
            u"Warning: Null value is eliminated by an aggregate or other SET "
            u"operation.");
const Text kAdoOwnFailure = u"Operation is not allowed when the object is open.";

// Builds one DBCC SHRINKFILE row. UsedPages and EstimatedPages both take estimatedPages, and
// lastShrinkRow reports CurrentSize and EstimatedPages. For example, shrinkResult(131072, 1408)
// reads back as current 131072 and estimated 1408.
Row shrinkResult(int32_t currentSize, int32_t estimatedPages) {
  return {{u"DbId", FieldValue::int32(5)},
          {u"FileId", FieldValue::int32(2)},
          {u"CurrentSize", FieldValue::int32(currentSize)},
          {u"MinimumSize", FieldValue::int32(128)},
          {u"UsedPages", FieldValue::int32(estimatedPages)},
          {u"EstimatedPages", FieldValue::int32(estimatedPages)}};
}

// The same message, as the database classes read it back.
struct Seen {
  int32_t number;
  int32_t nativeError;
  Text sqlState;
  Text description;
  Text source;
  // The defaulted == compares all five fields, so comparing two vectors of Seen requires the same
  // messages in the same order.
  bool operator==(const Seen&) const = default;
};

// Lets gtest print a Seen in failure output. number is written in hex and nativeError in decimal.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << std::hex << s.number << std::dec << ' ' << s.nativeError << ' ' << text::toUtf8(s.sqlState)
      << ' ' << text::toUtf8(s.description) << " (" << text::toUtf8(s.source) << ')';
}

// This overload and the next bring DatabaseMessage and the fake's Error into one shape, so that
// the actual and expected lists compare with a single ==.
std::vector<Seen> seen(const std::vector<DatabaseMessage>& messages) {
  std::vector<Seen> out;
  out.reserve(messages.size());
  for (const DatabaseMessage& m : messages) {
    out.push_back({m.number, m.nativeError, m.sqlState, m.description, m.source});
  }
  return out;
}

std::vector<Seen> seen(const std::vector<Error>& errors) {
  std::vector<Seen> out;
  out.reserve(errors.size());
  for (const Error& e : errors) {
    out.push_back({e.number, e.nativeError, e.sqlState, e.description, e.source});
  }
  return out;
}

// A failure that left no Error, as the exception it raised reads.
Seen raised(const char* kind, const Text& description) {
  // number is E_FAIL, nativeError 0 and sqlState empty, and source is "ADODB." plus kind. For
  // example, raised("Recordset", t) has source u"ADODB.Recordset".
  return {E_FAIL, 0, u"", description, text::fromUtf8(std::string("ADODB.") + kind)};
}

// --- The pool's connect -----------------------------------------------------

struct ConnectCase {
  const char* what;
  std::function<void(FakeAdo&)> script;
  // connect's answer: 1 only in all_open and 0 in every refusal.
  int32_t answer;
  std::vector<Error> errors;  // expected, in order
  std::vector<Seen> raised;   // expected after them: failures without an Error
};

void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.what; }

class ConnectMessages : public ::testing::TestWithParam<ConnectCase> {
 protected:
  FakeAdo ado_;
  rg_ShuJuKu_ODBCShuJuKu db_;
};

// The expected list is the Errors followed by the raised entries, and the match must be exact. So
// all_open, whose opens each leave kContext and kLanguage, must read back an empty list: a
// successful connect keeps no informational messages.
TEST_P(ConnectMessages, KeepsWhatTheFailedOpenLeft) {
  const ConnectCase& c = GetParam();
  c.script(ado_);
  EXPECT_EQ(db_.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), c.answer);
  std::vector<Seen> expected = seen(c.errors);
  expected.insert(expected.end(), c.raised.begin(), c.raised.end());
  EXPECT_EQ(seen(db_.lastMessages()), expected);
}

// Every Open that succeeds leaves the login's informational messages, as
// ADO's ODBC provider does; they are not reasons.
std::vector<Error> loginMessages(int) { return {kContext, kLanguage}; }

// The last argument names each instantiated case after its what string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectMessages,
    ::testing::Values(
        ConnectCase{"all_open", [](FakeAdo& a) { a.openErrors = loginMessages; }, 1, {}, {}},
        ConnectCase{"wrong_password",
                    [](FakeAdo& a) {
                      // Every open is refused and leaves only kLoginFailed, which is kept as the
                      // single message.
                      a.openSucceeds = [](int) { return false; };
                      a.openErrors = [](int) { return std::vector<Error>{kLoginFailed}; };
                    },
                    0,
                    {kLoginFailed},
                    {}},
        ConnectCase{"unknown_database",
                    [](FakeAdo& a) {
                      a.openSucceeds = [](int) { return false; };
                      a.openErrors = [](int) {
                        return std::vector<Error>{kNoDatabase, kLoginFailed};
                      };
                    },
                    0,
                    {kNoDatabase, kLoginFailed},
                    {}},
        ConnectCase{"refused_midway_only_that_open",
                    [](FakeAdo& a) {
                      // Opens are scripted by id, and only the open with id 60 fails. One failed
                      // open makes the whole connect answer 0, and only kTooMany is kept, not the
                      // login messages of the opens that succeeded.
                      a.openSucceeds = [](int id) { return id != 60; };
                      a.openErrors = [](int id) {
                        return id == 60 ? std::vector<Error>{kTooMany} : loginMessages(id);
                      };
                    },
                    0,
                    {kTooMany},
                    {}},
        ConnectCase{"refused_without_an_error_gives_the_exception",
                    [](FakeAdo& a) {
                      // No Error is left, so the list holds one raised("Connection", ...) entry
                      // carrying the exception's own text.
                      a.openSucceeds = [](int) { return false; };
                      a.exceptionText =
                          u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server "
                          u"does not exist or access denied.";
                    },
                    0,
                    {},
                    {raised("Connection",
                            u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server "
                            u"does not exist or access denied.")}},
        ConnectCase{"refused_without_a_word",
                    [](FakeAdo& a) { a.openSucceeds = [](int) { return false; }; },
                    0,
                    {},
                    {}}),
    [](const auto& tc) { return std::string(tc.param.what); });

// --- The record set's query and execute -------------------------------------

struct StatementCase {
  const char* what;
  bool execute;  // the cleanup batch; else a query
  std::function<void(FakeAdo&)> script;
  int32_t answer;
  std::vector<Error> errors;  // expected, in order
  std::vector<Seen> raised;   // expected after them
  // Whether lastShrinkRow must answer true. currentPages and estimatedPages are checked only then.
  bool shrinkRow;
  int64_t currentPages;
  int64_t estimatedPages;
};

void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.what; }

class StatementMessages : public ::testing::TestWithParam<StatementCase> {
 protected:
  // Each case starts from a connect that must answer 1. The rows give the query a single
  // recovery_model_desc value.
  void SetUp() override {
    ado_.openErrors = loginMessages;
    ASSERT_EQ(db_.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), 1);
    ado_.rows = {{{u"recovery_model_desc", FieldValue::text(u"FULL")}}};
  }

  FakeAdo ado_;
  rg_ShuJuKu_ODBCShuJuKu db_;
  rg_ShuJuKu_ODBCJiLuJi rs_;
};

TEST_P(StatementMessages, KeepsTheStatementsOwnMessagesInOrder) {
  const StatementCase& c = GetParam();
  c.script(ado_);
  // execute selects between the cleanup batch and a fixed select, both run through rs_ on db_.
  const int32_t answer = c.execute
                             ? rs_.execute(kBatch, &db_)
                             : rs_.query(u"select recovery_model_desc from sys.databases", &db_);
  EXPECT_EQ(answer, c.answer);
  std::vector<Seen> expected = seen(c.errors);
  expected.insert(expected.end(), c.raised.begin(), c.raised.end());
  EXPECT_EQ(seen(rs_.lastMessages()), expected);
  // Taken, not left for the next statement on the connection.
  EXPECT_TRUE(FakeAdo::errorsOf(rs_.heldConnection()).empty());

  // The -1 values are compared only when shrinkRow is true, so a false answer may leave them as
  // anything.
  int64_t current = -1;
  int64_t estimated = -1;
  EXPECT_EQ(rs_.lastShrinkRow(current, estimated), c.shrinkRow);
  if (c.shrinkRow) {
    EXPECT_EQ(current, c.currentPages);
    EXPECT_EQ(estimated, c.estimatedPages);
  }
}

using Errors = std::vector<Error>;

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementMessages,
    ::testing::Values(
        StatementCase{"query_without_messages", false, [](FakeAdo&) {}, 1, {}, {}, false, 0, 0},
        StatementCase{"query_keeps_a_warning",
                      false,
                      [](FakeAdo& a) {
                        // A warning on a query that succeeds is still kept: the answer is 1 with
                        // kNullEliminated in the list.
                        a.statementErrors = [](const Text&) { return Errors{kNullEliminated}; };
                      },
                      1,
                      {kNullEliminated},
                      {},
                      false,
                      0,
                      0},
        StatementCase{"query_that_fails",
                      false,
                      [](FakeAdo& a) {
                        // A failing query answers 0 and keeps the Error it left.
                        a.statementFails = [](const Text&) { return true; };
                        a.statementErrors = [](const Text&) { return Errors{kNoObject}; };
                      },
                      0,
                      {kNoObject},
                      {},
                      false,
                      0,
                      0},
        StatementCase{"query_refused_by_ado_itself",
                      false,
                      [](FakeAdo& a) {
                        // The query fails with no Error left, so the only entry is
                        // raised("Recordset", kAdoOwnFailure).
                        a.statementFails = [](const Text&) { return true; };
                        a.exceptionText = kAdoOwnFailure;
                      },
                      0,
                      {},
                      {raised("Recordset", kAdoOwnFailure)},
                      false,
                      0,
                      0},
        // ADO hands out the batch a result at a time; DBCC's rows are one of them.
        StatementCase{"batch_result_by_result",
                      true,
                      [](FakeAdo& a) {
                        // The open leaves kContext, then each step adds its own errors in step
                        // order: kContext, nothing for the rows step, then kDbcc and kContext.
                        // That gives the four entries expected, and the rows step supplies a
                        // shrink row of 1408 and 1408.
                        a.statementErrors = [](const Text&) { return Errors{kContext}; };
                        a.nextSteps = {Step::result, Step::rows, Step::result};
                        a.stepErrors = {{kContext}, {}, {kDbcc, kContext}};
                        a.stepRows = {shrinkResult(1408, 1408)};
                      },
                      1,
                      {kContext, kContext, kDbcc, kContext},
                      {},
                      true,
                      1408,
                      1408},
        StatementCase{
            "batch_with_a_failing_step",
            true,
            [](FakeAdo& a) {
              // The first step fails, so the answer is 0, yet the later steps are still read.
              // Their messages follow in order, and the rows step still sets the shrink row to
              // 131072 current and 1408 estimated.
              a.statementErrors = [](const Text&) { return Errors{kContext}; };
              a.nextSteps = {Step::failure, Step::result, Step::rows, Step::result};
              a.stepErrors = {{kMirrored, kAlterFailed}, {kContext}, {}, {kEndInUse, kDbcc}};
              a.stepRows = {shrinkResult(131072, 1408)};
            },
            0,
            {kContext, kMirrored, kAlterFailed, kContext, kEndInUse, kDbcc},
            {},
            true,
            131072,
            1408},
        StatementCase{"batch_step_failing_without_an_error",
                      true,
                      [](FakeAdo& a) {
                        // statementErrors is left unset and the open adds nothing. The first step
                        // gives kContext, and the failing step, which has no Error, appends the
                        // raised entry. With no rows step, there is no shrink row.
                        a.nextSteps = {Step::result, Step::failure};
                        a.stepErrors = {{kContext}};
                        a.exceptionText = u"Unspecified error";
                      },
                      0,
                      {kContext},
                      {raised("Recordset", u"Unspecified error")},
                      false,
                      0,
                      0},
        // The odbc backend reads the whole batch at Open: every message is
        // there at once, and the open result is the first with columns.
        StatementCase{"batch_read_whole_at_open",
                      true,
                      [](FakeAdo& a) {
                        // There is no nextSteps here: all four messages come from the open, and
                        // the shrink row comes from batchRows.
                        a.statementErrors = [](const Text&) {
                          return Errors{kContext, kContext, kDbcc, kContext};
                        };
                        a.batchRows = {shrinkResult(1408, 1408)};
                      },
                      1,
                      {kContext, kContext, kDbcc, kContext},
                      {},
                      true,
                      1408,
                      1408},
        StatementCase{"batch_whose_open_fails",
                      true,
                      [](FakeAdo& a) {
                        // The batch's open fails with error 911. The answer is 0, that error is
                        // the only message, and no steps are read, so there is no shrink row.
                        a.statementFails = [](const Text&) { return true; };
                        a.statementErrors = [](const Text&) {
                          return Errors{message(911, u"08004",
                                                u"Database 'MarovelDB' does not exist. Make sure "
                                                u"that the name is entered correctly.")};
                        };
                      },
                      0,
                      {message(911, u"08004",
                               u"Database 'MarovelDB' does not exist. Make sure that the name is "
                               u"entered correctly.")},
                      {},
                      false,
                      0,
                      0},
        // Only a result with both columns is DBCC's.
        StatementCase{"batch_with_rows_of_another_kind",
                      true,
                      [](FakeAdo& a) {
                        // The step has rows but no EstimatedPages column, so lastShrinkRow answers
                        // false while execute answers 1.
                        a.nextSteps = {Step::rows};
                        a.stepRows = {{{u"CurrentSize", FieldValue::int32(1408)},
                                       {u"MinimumSize", FieldValue::int32(128)}}};
                      },
                      1,
                      {},
                      {},
                      false,
                      0,
                      0}),
    [](const auto& tc) { return std::string(tc.param.what); });

// --- Fresh lists, and what OdbcDatabase hands on ----------------------------

class Forwarding : public ::testing::Test {
 protected:
  FakeAdo ado_;
  rg_ShuJuKu_ODBCShuJuKu db_;
  rg_ShuJuKu_ODBCJiLuJi rs_;
  // Declared after db_ and rs_, so it is built after both. Its lastMessages and lastShrinkRow
  // follow whichever of them ran the most recent call.
  OdbcDatabase database_{db_, rs_};
};

TEST_F(Forwarding, EachCallStartsAFreshListAndTheLastCallsListIsHandedOn) {
  int64_t current = -1;
  int64_t estimated = -1;
  EXPECT_TRUE(database_.lastMessages().empty());  // nothing called yet

  // Only the open with id 0 fails, leaving kLoginFailed, and every other open succeeds with no
  // messages. The connect answers 0 and hands on exactly that one message.
  ado_.openSucceeds = [](int id) { return id != 0; };
  ado_.openErrors = [](int id) { return id == 0 ? Errors{kLoginFailed} : Errors{}; };
  ASSERT_EQ(database_.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), 0);
  const std::vector<ServerMessage> refused = database_.lastMessages();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].number, 18456);  // the server's, not ADO's HRESULT
  EXPECT_EQ(refused[0].sqlState, u"28000");
  // text carries the whole description, driver prefix included.
  EXPECT_EQ(refused[0].text, kLoginFailed.description);

  // Under the same script this connect answers 1 and replaces the refusal with an empty list.
  ASSERT_EQ(database_.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), 1);
  EXPECT_TRUE(database_.lastMessages().empty());

  // A rows step then a result step carrying kDbcc. Execute keeps only that message (2528) and
  // reports 2000 current and 1408 estimated.
  ado_.nextSteps = {Step::rows, Step::result};
  ado_.stepErrors = {{}, {kDbcc}};
  ado_.stepRows = {shrinkResult(2000, 1408)};
  ASSERT_EQ(database_.execute(kBatch), 1);
  ASSERT_EQ(database_.lastMessages().size(), 1u);
  EXPECT_EQ(database_.lastMessages()[0].number, 2528);
  ASSERT_TRUE(database_.lastShrinkRow(current, estimated));
  EXPECT_EQ(current, 2000);
  EXPECT_EQ(estimated, 1408);

  // A query has no shrink row and its own messages only.
  ado_.statementFails = [](const Text& s) { return s.starts_with(u"select"); };
  ado_.statementErrors = [](const Text&) { return Errors{kNoObject}; };
  EXPECT_EQ(database_.query(u"select recovery_model_desc from sys.databases"), 0);
  ASSERT_EQ(database_.lastMessages().size(), 1u);
  EXPECT_EQ(database_.lastMessages()[0].number, 208);
  // The query drops the shrink row that the previous execute left.
  EXPECT_FALSE(database_.lastShrinkRow(current, estimated));

  // An execute that met nothing has nothing, not the query's error.
  ado_.statementErrors = [](const Text&) { return Errors{}; };
  // With no steps and no errors the execute answers 1 and starts both its list and its shrink row
  // from nothing. So neither the query's 208 nor the earlier row survives.
  ado_.nextSteps = {};
  ASSERT_EQ(database_.execute(kBatch), 1);
  EXPECT_TRUE(database_.lastMessages().empty());
  EXPECT_FALSE(database_.lastShrinkRow(current, estimated));

  // The pool's list is back after a connect.
  ado_.openSucceeds = [](int) { return false; };
  ado_.openErrors = [](int) { return Errors{kNoDatabase, kLoginFailed}; };
  // A refused connect after the statements brings the pool's list back with both errors in order,
  // and there is still no shrink row.
  ASSERT_EQ(database_.connect(u"10.0.0.7", u"Nosuchdb", u"sa", u"pw"), 0);
  ASSERT_EQ(database_.lastMessages().size(), 2u);
  EXPECT_EQ(database_.lastMessages()[0].number, 4060);
  EXPECT_EQ(database_.lastMessages()[1].number, 18456);
  EXPECT_FALSE(database_.lastShrinkRow(current, estimated));
}

}  // namespace
