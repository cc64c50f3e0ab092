// The pool's trust in its connections, against the scripted ADO: what a
// statement's messages (seen by the record set) make of the connection it ran
// on and of the rest of the pool, the probation that follows a silent link,
// and the hold-off after a login or a statement that fails there.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "tests/odbc_db/fake_ado.h"

namespace {

using fakeado::Error;
using fakeado::FakeAdo;
using Errors = std::vector<Error>;

const Text kBatch = u"USE [MarovelDB];DBCC SHRINKFILE (N'MarovelDB_log' , 11, TRUNCATEONLY) ;";
const Text kRestore = u"ALTER DATABASE MarovelDB SET RECOVERY FULL;";
const Text kReport = u"select * from [Maroveldb].[dbo].[sysfiles]";

const Error kTimeout{static_cast<int32_t>(0x80004005), 0, u"HYT00",
                     u"[FreeTDS][SQL Server]Timeout expired"};
const Error kCancelled{static_cast<int32_t>(0x80004005), 0, u"HY008",
                       u"[FreeTDS][SQL Server]Operation was cancelled"};
const Error kEndOfStream{static_cast<int32_t>(0x80004005), 20017, u"01000",
                         u"[FreeTDS][SQL Server]Unexpected EOF from the server"};
const Error kLinkFailure{static_cast<int32_t>(0x80004005), 0, u"08S01",
                         u"Communication link failure"};
const Error kCannotConnect{static_cast<int32_t>(0x80004005), 0, u"08001",
                           u"[FreeTDS][SQL Server]Unable to connect to data source"};
const Error kAlterFailed{static_cast<int32_t>(0x80004005), 5069, u"42000",
                         u"[FreeTDS][SQL Server]ALTER DATABASE statement failed."};

class PoolTrust : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(db_.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), 1); }

  // The batch fails on connection 0 (the pool's head), leaving `left`.
  void runFailingBatch(const Errors& left) {
    ado_.statementFails = [](const Text& s) { return s == kBatch; };
    ado_.statementErrors = [left](const Text& s) { return s == kBatch ? left : Errors{}; };
    ASSERT_EQ(rs_.execute(kBatch, &db_), 0);
    ASSERT_EQ(FakeAdo::idOf(rs_.heldConnection()), 0);
  }
  // The ids of the next `n` connections handed out, each given back at once.
  std::vector<int> handedOut(int n) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
      ComRef c;
      rg_ShuJuKu_ShiFouChengGong result;
      db_.takeConnection(c, result);
      if (result.success == 0) break;
      db_.returnConnection(c);
      ids.push_back(FakeAdo::idOf(c));
    }
    return ids;
  }
  // The values put into one property of one connection, in order.
  std::vector<int32_t> puts(int connection, const std::string& property) const {
    std::vector<int32_t> values;
    for (const auto* c : ado_.callsTo("Connection", property)) {
      if (c->id == connection && c->put) values.push_back(c->args.back().value.get().lVal);
    }
    return values;
  }
  // Whether the connection's first Open came after every put of `property` on it.
  bool putBeforeOpen(int connection, const std::string& property) const {
    bool opened = false;
    for (const auto& c : ado_.calls) {
      if (c.kind != "Connection" || c.id != connection) continue;
      if (c.member == "Open") opened = true;
      if (c.member == property && c.put && opened) return false;
    }
    return opened;
  }

  FakeAdo ado_;  // first: outlives everything below
  rg_ShuJuKu_ODBCShuJuKu db_;
  rg_ShuJuKu_ODBCJiLuJi rs_;
};

struct Verdict {
  const char* name;
  Errors left;  // by the failing batch
  int pooled;   // afterwards
  int retired;
  bool probation;
};

void PrintTo(const Verdict& v, std::ostream* os) { *os << v.name; }

class WhatTheBatchLeft : public PoolTrust, public ::testing::WithParamInterface<Verdict> {};

TEST_P(WhatTheBatchLeft, DecidesWhichConnectionsAreHandedOutAgain) {
  const Verdict& v = GetParam();
  runFailingBatch(v.left);
  EXPECT_EQ(db_.pooledCount(), v.pooled);
  EXPECT_EQ(db_.retiredCount(), v.retired);
  EXPECT_EQ(db_.onProbation(), v.probation);
  // Out of the rotation is not closed: closeAll closes them with the rest.
  EXPECT_EQ(ado_.count("Connection", "Close"), 0);

  if (v.pooled > 0) {
    // Twice round the pool: the batch's connection comes back only if trusted.
    const std::vector<int> next = handedOut(2 * v.pooled);
    ASSERT_EQ(static_cast<int>(next.size()), 2 * v.pooled);
    const bool batchConnectionAgain = std::count(next.begin(), next.end(), 0) > 0;
    EXPECT_EQ(batchConnectionAgain, v.retired == 0);
    EXPECT_EQ(ado_.connections().size(), 100u) << "no login while trusted ones are left";
  } else {
    // Nothing old is handed out: the next take logs in afresh.
    EXPECT_EQ(handedOut(1), (std::vector<int>{100}));
  }

  ASSERT_EQ(db_.closeAll(), 1);
  const size_t made = ado_.connections().size();
  EXPECT_EQ(ado_.count("Connection", "Close"), static_cast<int>(made));
  EXPECT_EQ(db_.retiredCount(), 0);
  EXPECT_FALSE(db_.onProbation());
}

INSTANTIATE_TEST_SUITE_P(Cases, WhatTheBatchLeft,
                         ::testing::Values(
                             // The server refused a statement: it answered, so the link is fine.
                             Verdict{"ServerError", {kAlterFailed}, 100, 0, false},
                             // The command timeout, and the server answered the cancel.
                             Verdict{
                                 "TimedOutCancelAnswered", {kTimeout, kCancelled}, 99, 1, false},
                             // The server closed this one connection.
                             Verdict{"LinkLost", {kEndOfStream}, 99, 1, false},
                             // No answer to the cancel either: the socket was cut (20017), or
                             // the driver gave the link up itself (08S01).
                             Verdict{"SilentCut", {kTimeout, kEndOfStream}, 0, 100, true},
                             Verdict{"SilentGivenUp", {kTimeout, kLinkFailure}, 0, 100, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PoolTrust, OnProbationAFreshConnectionHasShortTimeoutsUntilTheServerAnswers) {
  runFailingBatch({kTimeout, kEndOfStream});
  ASSERT_TRUE(db_.onProbation());

  ASSERT_EQ(rs_.execute(kRestore, &db_), 1);
  EXPECT_EQ(FakeAdo::idOf(rs_.heldConnection()), 100);
  // Shortened before its Open (ADO takes ConnectionTimeout only then), and
  // the command timeout given back once the restore was answered.
  EXPECT_EQ(puts(100, "ConnectionTimeout"), (std::vector<int32_t>{5}));
  EXPECT_TRUE(putBeforeOpen(100, "ConnectionTimeout"));
  EXPECT_EQ(puts(100, "CommandTimeout"), (std::vector<int32_t>{5, 30}));
  EXPECT_FALSE(db_.onProbation());

  // The report goes out on it, with no further login.
  ASSERT_EQ(rs_.query(kReport, &db_), 1);
  EXPECT_EQ(FakeAdo::idOf(rs_.heldConnection()), 100);
  EXPECT_EQ(ado_.connections().size(), 101u);
}

struct Failure {
  const char* name;
  bool loginFails;         // else the login works and the restore goes silent too
  Errors restoreLeft;      // what the restore's execute tells
  size_t connectionsMade;  // by the end
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class FailureOnProbation : public PoolTrust, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailureOnProbation, HoldsFurtherLoginsOffAndTellsWhyAtOnce) {
  const Failure& f = GetParam();
  runFailingBatch({kTimeout, kEndOfStream});
  if (f.loginFails) {
    ado_.openSucceeds = [](int id) { return id < 100; };
    ado_.openErrors = [](int id) { return id < 100 ? Errors{} : Errors{kTimeout, kCannotConnect}; };
  } else {
    ado_.statementFails = [](const Text& s) { return s != kReport; };
    ado_.statementErrors = [](const Text& s) {
      return s == kReport ? Errors{} : Errors{kTimeout, kEndOfStream};
    };
  }
  EXPECT_EQ(rs_.execute(kRestore, &db_), 0);
  const std::vector<DatabaseMessage> restore = rs_.lastMessages();
  ASSERT_EQ(restore.size(), f.restoreLeft.size());
  for (size_t i = 0; i < restore.size(); ++i) {
    EXPECT_EQ(restore[i].sqlState, f.restoreLeft[i].sqlState) << i;
  }

  // The report right after: no login, no statement, and the same reasons.
  const int recordsetOpens = ado_.count("Recordset", "Open");
  EXPECT_EQ(rs_.query(kReport, &db_), 0);
  EXPECT_EQ(ado_.connections().size(), f.connectionsMade);
  EXPECT_EQ(ado_.count("Recordset", "Open"), recordsetOpens);
  const std::vector<DatabaseMessage> report = rs_.lastMessages();
  ASSERT_EQ(report.size(), restore.size());
  for (size_t i = 0; i < report.size(); ++i) {
    EXPECT_EQ(report[i].sqlState, restore[i].sqlState) << i;
    EXPECT_EQ(report[i].description, restore[i].description) << i;
  }

  // A new connect starts over.
  ado_.openSucceeds = [](int) { return true; };
  ado_.statementFails = [](const Text&) { return false; };
  ASSERT_EQ(db_.connect(u"10.0.0.7", u"Maroveldb", u"sa", u"pw"), 1);
  EXPECT_FALSE(db_.onProbation());
  EXPECT_EQ(rs_.query(kReport, &db_), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureOnProbation,
    ::testing::Values(Failure{"LoginFails", true, {kTimeout, kCannotConnect}, 101u},
                      Failure{"RestoreGoesSilent", false, {kTimeout, kEndOfStream}, 101u}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
