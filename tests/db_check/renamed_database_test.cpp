// The workflow's Diagnosis through RenamedDatabase: its three fixed queries reach the server
// naming the scratch database, never the tool's, and the answers come back as the workflow
// reads them.
#include "db_check/renamed_database.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "db_check/scratch_texts.h"
#include "workflow/diagnosis.h"
#include "workflow/workflow_texts.h"
#include "workflow_fakes.h"

namespace dbcheck {
namespace {

using workflow_test::Answer;
using workflow_test::FakeDatabase;

// Same shape as a random scratch name: the prefix and 16 hex digits, 30 characters in all.
const Text kScratch = u"kestrun_check_0123456789abcdef";

// The fake's answers are keyed by the renamed text, so only a query that RenamedDatabase has
// rewritten for the scratch name meets the answers set below.
Text scratchQuery(std::u16string_view toolQuery) { return withDatabase(toolQuery, kScratch); }

TEST(RenamedDatabase, TheDiagnosisQueriesNameTheScratchDatabaseAndReadItsAnswers) {
  using namespace workflow_texts;
  FakeDatabase server;
  server.answers[scratchQuery(kStateQuery)] =
      Answer{true, {{{u"recovery_model_desc", u"FULL"}, {u"log_reuse_wait_desc", u"NOTHING"}}}, {}};
  server.answers[scratchQuery(kOpenTransactionQuery)] =
      Answer{true, {{{u"session_id", u"57"}, {u"login_name", u"sa"}}}, {}};
  // One row with no columns: the query still counts as read.
  server.answers[scratchQuery(kLastLogBackupQuery)] = Answer{true, {{}}, {}};
  RenamedDatabase renamed(server, kScratch);
  std::vector<ServerMessage> journal;
  Diagnosis diagnosis(renamed, journal);

  EXPECT_EQ(diagnosis.state().recoveryModel, u"FULL");
  EXPECT_EQ(diagnosis.state().logReuseWait, u"NOTHING");
  EXPECT_EQ(diagnosis.openTransaction().sessionId, 57);
  EXPECT_TRUE(diagnosis.lastLogBackup().read);
  EXPECT_FALSE(diagnosis.firstFailure().has_value());

  // Three statements: the Diagnosis's three queries, each sent once and nothing more.
  ASSERT_EQ(server.statements.size(), 3u);
  for (const Text& sent : server.statements) {
    // Each query names the scratch database as an N'...' literal.
    EXPECT_NE(sent.find(u"N'" + kScratch + u"'"), Text::npos) << text::toUtf8(sent);
    std::string lower = text::toUtf8(sent);
    // Lowercased so the tool's database name is caught in any case.
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(lower.find("marovel"), std::string::npos) << lower;
  }
}

TEST(RenamedDatabase, AFailedQueryKeepsItsMessagesAndTheRestIsForwarded) {
  FakeDatabase server;
  const ServerMessage invalid{208, u"42S02", u"Invalid object name 'sys.databases'."};
  server.answers[scratchQuery(workflow_texts::kStateQuery)] = Answer{false, {}, {invalid}};
  // Shrink values set on the fake only, to show lastShrinkRow reads them through the wrapper
  // unchanged.
  server.shrinkRow = true;
  server.shrinkCurrent = 9216;
  server.shrinkEstimated = 96;
  RenamedDatabase renamed(server, kScratch);
  std::vector<ServerMessage> journal;
  Diagnosis diagnosis(renamed, journal);

  EXPECT_FALSE(diagnosis.state().read);
  ASSERT_TRUE(diagnosis.firstFailure().has_value());
  ASSERT_EQ(diagnosis.firstFailure()->messages.size(), 1u);
  EXPECT_EQ(diagnosis.firstFailure()->messages[0].number, 208);
  int64_t current = 0, estimated = 0;
  EXPECT_TRUE(renamed.lastShrinkRow(current, estimated));
  EXPECT_EQ(current, 9216);
  EXPECT_EQ(estimated, 96);

  // The database argument is swapped for the scratch name whatever its case; the fake's result 1
  // is passed back.
  EXPECT_EQ(renamed.connect(u"srv", u"Maroveldb", u"sa", u"pw"), 1);
  EXPECT_EQ(server.connectArgs, (std::vector<Text>{u"srv", kScratch, u"sa", u"pw"}));
  // Statements sent through execute are renamed too, the bracketed USE included.
  EXPECT_EQ(renamed.execute(u"USE [MarovelDB];"), 1);
  EXPECT_EQ(server.statements.back(), u"USE [" + kScratch + u"];");
}

}  // namespace
}  // namespace dbcheck
