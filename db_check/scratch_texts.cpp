/*
 * Builds every statement the checks send from the workflow's own texts, with the tool's database
 * name replaced by the scratch name. The failing batches are made by splitting the cleanup batch
 * at semicolons, inserting one statement and joining it again. leavesToolDatabaseAlone then
 * confirms that no finished text still names the tool's database, ASCII case ignored.
 */
#include "db_check/scratch_texts.h"

#include <chrono>
#include <random>

#include "workflow/workflow_texts.h"

namespace dbcheck {
namespace {

// Only A to Z fold: 'A' (65) + 32 gives 'a' (97).
char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Position of `needle` in `haystack` from `from` on, ASCII letters compared without case.
std::size_t findFolded(TextView haystack, TextView needle, std::size_t from) {
  // An empty needle finds nothing, so withDatabase can never loop on a zero-length match.
  if (needle.empty() || haystack.size() < needle.size()) return Text::npos;
  for (std::size_t at = from; at + needle.size() <= haystack.size(); ++at) {
    std::size_t i = 0;
    while (i < needle.size() && folded(haystack[at + i]) == folded(needle[i])) ++i;
    if (i == needle.size()) return at;
  }
  return Text::npos;
}

// The cleanup batch with `statement` right after its last switch to SIMPLE.
Text cleanupWith(const Text& cleanupBatch, const Text& statement) {
  // `after` stays 0 when no statement switches to SIMPLE, so the statement goes first; for [A, SET
  // RECOVERY SIMPLE, B] it is 2, giving [A, SIMPLE, X, B].
  std::vector<Text> statements = statementsOf(cleanupBatch);
  std::size_t after = 0;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (findFolded(statements[i], u"SET RECOVERY SIMPLE", 0) != Text::npos) after = i + 1;
  }
  statements.insert(statements.begin() + static_cast<std::ptrdiff_t>(after), statement);
  // batchOf puts ';' after each statement, so "a;b;" splits to [a, b] and joins back to "a;b;".
  return batchOf(statements);
}

}  // namespace

Text randomScratchName() {
  std::random_device device;
  // Two random_device values and the clock together seed the generator.
  std::seed_seq seed{
      device(), device(),
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
  std::mt19937_64 generator(seed);
  const uint64_t value = generator();
  Text name = u"kestrun_check_";
  // Shifts 60 down to 0 in steps of 4 take all 16 hex digits, the top one first.
  for (int shift = 60; shift >= 0; shift -= 4) {
    name += u"0123456789abcdef"[(value >> shift) & 0xF];
  }
  return name;
}

Text withDatabase(TextView toolText, TextView database) {
  const TextView toolName = workflow_texts::kDatabaseName;
  Text out;
  std::size_t from = 0;
  for (std::size_t at; (at = findFolded(toolText, toolName, from)) != Text::npos;
       from = at + toolName.size()) {
    out.append(toolText.substr(from, at - from));
    out.append(database);
  }
  out.append(toolText.substr(from));
  return out;
}

std::vector<Text> statementsOf(TextView batch) {
  std::vector<Text> statements;
  std::size_t from = 0;
  for (std::size_t end; (end = batch.find(u';', from)) != TextView::npos; from = end + 1) {
    statements.emplace_back(batch.substr(from, end - from));
  }
  // A last piece without a closing ';' is kept as a statement of its own.
  if (from < batch.size()) statements.emplace_back(batch.substr(from));
  return statements;
}

Text batchOf(const std::vector<Text>& statements) {
  Text batch;
  for (const Text& s : statements) batch += s + u';';
  return batch;
}

ScratchTexts scratchTexts(TextView database) {
  using namespace workflow_texts;
  ScratchTexts t;
  t.database = Text(database);
  t.logFile = t.database + u"_log";
  const Text quoted = u"[" + t.database + u"]";
  // FULL is set explicitly, so the checks start from the recovery model they expect.
  t.create = u"CREATE DATABASE " + quoted + u";ALTER DATABASE " + quoted + u" SET RECOVERY FULL;";
  t.listing =
      u"select name, recovery_model_desc from sys.databases where name = N'" + t.database + u"'";
  t.reportQuery = withDatabase(kReportQuery, database);
  t.cleanupBatch = withDatabase(kCleanupBatch, database);
  t.restoreFull = withDatabase(kRestoreFullRecovery, database);
  t.batchThatGoesOn = cleanupWith(
      t.cleanupBatch, u"RAISERROR(N'kestrun-db-check: a statement that fails on purpose', 16, 1)");
  t.batchThatStops = cleanupWith(
      t.cleanupBatch, u"THROW 50000, N'kestrun-db-check: a statement that ends the batch', 1");
  // SINGLE_USER WITH ROLLBACK IMMEDIATE ends other sessions' work on it, so the DROP is not
  // blocked by them.
  t.drop = u"ALTER DATABASE " + quoted +
           u" SET SINGLE_USER WITH ROLLBACK IMMEDIATE;DROP DATABASE " + quoted + u";";
  t.missingTable = u"select * from " + quoted + u".[dbo].[kestrun_check_no_such_table]";
  // Rolled back, so the table never stays.
  t.holdTransaction =
      u"BEGIN TRAN;CREATE TABLE " + quoted + u".[dbo].[kestrun_check_held] (id int);";
  t.sessionId = u"select @@spid as spid";
  t.rollBack = u"ROLLBACK TRAN;";
  return t;
}

Text ScratchTexts::growLog(int64_t megabytes) const {
  return u"ALTER DATABASE [" + database + u"] MODIFY FILE (NAME = N'" + logFile + u"', SIZE = " +
         text::decimal(megabytes) + u"MB);";
}

bool leavesToolDatabaseAlone(const ScratchTexts& t) {
  const TextView toolName = workflow_texts::kDatabaseName;
  for (const Text* s :
       {&t.database, &t.create, &t.listing, &t.reportQuery, &t.cleanupBatch, &t.restoreFull,
        &t.batchThatGoesOn, &t.batchThatStops, &t.drop, &t.missingTable, &t.holdTransaction}) {
    if (findFolded(*s, toolName, 0) != Text::npos) return false;
  }
  // growLog is built on demand, so one sample size stands in for all of its texts.
  return findFolded(t.growLog(64), toolName, 0) == Text::npos;
}

}  // namespace dbcheck
