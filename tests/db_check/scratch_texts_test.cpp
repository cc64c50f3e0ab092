// The check's statements: the tool's own batch, query and restore with the scratch
// database's name in place of the tool's, and the failing variants of the batch.
#include "db_check/scratch_texts.h"

#include <gtest/gtest.h>

#include <set>

#include "workflow/workflow_texts.h"

namespace dbcheck {
namespace {

const Text kName = u"kestrun_check_0123456789abcdef";

TEST(ScratchTexts, TheToolsBatchAndQueryNameTheScratchDatabaseEverywhere) {
  const ScratchTexts t = scratchTexts(kName);
  // The tool's batch with every spelling of its database name replaced, bracketed or bare, the log
  // file's prefix included; the 11 in SHRINKFILE stays as it is.
  EXPECT_EQ(t.cleanupBatch,
            u"USE [kestrun_check_0123456789abcdef];ALTER DATABASE kestrun_check_0123456789abcdef "
            u"SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE kestrun_check_0123456789abcdef SET "
            u"RECOVERY SIMPLE;USE kestrun_check_0123456789abcdef;DBCC SHRINKFILE "
            u"(N'kestrun_check_0123456789abcdef_log' , 11, TRUNCATEONLY) ;USE "
            u"[kestrun_check_0123456789abcdef];ALTER DATABASE kestrun_check_0123456789abcdef SET "
            u"RECOVERY FULL WITH NO_WAIT;ALTER DATABASE kestrun_check_0123456789abcdef SET "
            u"RECOVERY FULL;");
  EXPECT_EQ(t.reportQuery, u"select * from [kestrun_check_0123456789abcdef].[dbo].[sysfiles]");
  EXPECT_EQ(t.restoreFull, u"ALTER DATABASE kestrun_check_0123456789abcdef SET RECOVERY FULL;");
  EXPECT_EQ(t.logFile, u"kestrun_check_0123456789abcdef_log");
  // True here because no text still names the tool's database; the last test shows the false
  // cases.
  EXPECT_TRUE(leavesToolDatabaseAlone(t));
}

TEST(ScratchTexts, ReplacementIgnoresCaseAndLeavesTheRestAlone) {
  // "MAROVELDB", "maroveldb_log" and "[MarovelDb]" all become s; the shorter word without "DB" is
  // not the name and stays, as the last line shows.
  EXPECT_EQ(withDatabase(u"use MAROVELDB; x maroveldb_log [MarovelDb]", u"s"),
            u"use s; x s_log [s]");
  EXPECT_EQ(withDatabase(u"no name here", u"s"), u"no name here");
  EXPECT_EQ(withDatabase(u"Marovel", u"s"), u"Marovel");
}

TEST(ScratchTexts, TheFailingBatchesAreTheCleanupWithOneStatementAfterTheSwitchToSimple) {
  const ScratchTexts t = scratchTexts(kName);
  const std::vector<Text> cleanup = statementsOf(t.cleanupBatch);
  // The cleanup splits into 8 statements, and batchOf joins them back to the very same text.
  ASSERT_EQ(cleanup.size(), 8u);
  EXPECT_EQ(batchOf(cleanup), t.cleanupBatch);
  // Index 3 follows USE and the two ALTER ... SIMPLE statements, so the extra statement runs right
  // after the switch to SIMPLE; taking it out must leave the cleanup exactly.
  for (const Text* batch : {&t.batchThatGoesOn, &t.batchThatStops}) {
    std::vector<Text> statements = statementsOf(*batch);
    ASSERT_EQ(statements.size(), 9u);
    const Text inserted = statements[3];
    statements.erase(statements.begin() + 3);
    EXPECT_EQ(statements, cleanup);
    EXPECT_EQ(inserted.find(u"Marovel"), Text::npos);
  }
  // The batch that goes on raises a severity 16 RAISERROR; the one that stops uses THROW.
  EXPECT_EQ(statementsOf(t.batchThatGoesOn)[3].rfind(u"RAISERROR(N'", 0), 0u);
  EXPECT_NE(statementsOf(t.batchThatGoesOn)[3].find(u"', 16, 1)"), Text::npos);
  EXPECT_EQ(statementsOf(t.batchThatStops)[3].rfind(u"THROW 50000, N'", 0), 0u);
}

TEST(ScratchTexts, TheChecksOwnStatementsQuoteTheName) {
  const ScratchTexts t = scratchTexts(kName);
  // The check's own statements put the name in brackets, unlike the tool's texts.
  EXPECT_EQ(t.create,
            u"CREATE DATABASE [kestrun_check_0123456789abcdef];ALTER DATABASE "
            u"[kestrun_check_0123456789abcdef] SET RECOVERY FULL;");
  EXPECT_EQ(t.listing,
            u"select name, recovery_model_desc from sys.databases where name = "
            u"N'kestrun_check_0123456789abcdef'");
  // SINGLE_USER WITH ROLLBACK IMMEDIATE ends other sessions so the DROP can run.
  EXPECT_EQ(t.drop,
            u"ALTER DATABASE [kestrun_check_0123456789abcdef] SET SINGLE_USER WITH ROLLBACK "
            u"IMMEDIATE;DROP DATABASE [kestrun_check_0123456789abcdef];");
  EXPECT_EQ(t.missingTable,
            u"select * from [kestrun_check_0123456789abcdef].[dbo].[kestrun_check_no_such_table]");
  EXPECT_EQ(t.holdTransaction,
            u"BEGIN TRAN;CREATE TABLE [kestrun_check_0123456789abcdef].[dbo].[kestrun_check_held] "
            u"(id int);");
  // growLog takes megabytes: 72 gives SIZE = 72MB.
  EXPECT_EQ(t.growLog(72),
            u"ALTER DATABASE [kestrun_check_0123456789abcdef] MODIFY FILE (NAME = "
            u"N'kestrun_check_0123456789abcdef_log', SIZE = 72MB);");
}

// Twenty draws: 30 characters are the 14-character prefix plus 16 lowercase hex digits, checked
// from offset 14 on, and a set of 20 means no name repeated.
TEST(ScratchTexts, RandomNamesArePlainIdentifiersAndDiffer) {
  std::set<Text> names;
  for (int i = 0; i < 20; ++i) {
    const Text name = randomScratchName();
    ASSERT_EQ(name.size(), 30u);
    EXPECT_EQ(name.rfind(u"kestrun_check_", 0), 0u);
    EXPECT_EQ(name.find_first_not_of(u"0123456789abcdef", 14), Text::npos);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);
}

// Each edit brings the tool's name back in another case; a scratch name equal to the tool's name
// is caught as well.
TEST(ScratchTexts, ATextThatStillNamesTheToolsDatabaseIsCaught) {
  ScratchTexts t = scratchTexts(kName);
  t.drop = u"DROP DATABASE [maroveldb];";
  EXPECT_FALSE(leavesToolDatabaseAlone(t));
  t = scratchTexts(kName);
  t.holdTransaction = u"BEGIN TRAN;CREATE TABLE [Maroveldb].[dbo].[t] (id int);";
  EXPECT_FALSE(leavesToolDatabaseAlone(t));
  EXPECT_FALSE(leavesToolDatabaseAlone(scratchTexts(u"MarovelDB")));
}

}  // namespace
}  // namespace dbcheck
