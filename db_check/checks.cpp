/*
 * Each check drives one behaviour of the database layer against the scratch database, writes what
 * it saw into `seen` and returns pass or fail. allChecks lists them in run order, and later checks
 * depend on earlier ones through CheckState: create sets `owned` under `lifecycle`, grow-log
 * stores grownLogPages for size-report and cleanup, and cleanup and failing-batch keep their
 * after-reports for the report checks that follow. The admin session on master creates, grows and
 * watches the database, while the tool session runs what the tool runs. dropScratch works on a
 * session of its own and so does not depend on that shared state.
 */
#include "db_check/checks.h"

#include <chrono>
#include <cstdio>

#include "db_check/seen_text.h"
#include "db_check/why_checks.h"
#include "workflow/size_text.h"

namespace dbcheck {
namespace {

using Clock = std::chrono::steady_clock;

// Compared with recovery_model_desc as readListing reads it.
const Text kFull = u"FULL";
const Text kSimple = u"SIMPLE";
const Text kMaster = u"master";
const Text kLogin = u"sa";

// Two decimals of seconds: a duration of 1.234 s gives "1.23 s".
std::string seconds(Clock::duration d) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f s", std::chrono::duration<double>(d).count());
  return buffer;
}

// Servers that serve sysfiles' names as fixed-width nchar pad them with blanks; the
// report shows them as they come, so only the comparison ignores them.
Text withoutTrailingBlanks(Text t) {
  while (!t.empty() && t.back() == u' ') t.pop_back();
  return t;
}

// Name, page count and the workflow's own size text for those pages, as one report line.
std::string fileText(const FileRow& f) {
  return quoted(f.name) + " " + number(f.pages) + " pages (" + u8(sizeText(f.pages)) + ")";
}

// Two rows, the data file first, names and sizes as the report reads them.
bool rowsRight(const ReportRows& r, const ScratchTexts& t, std::string& seen) {
  // Any answer but 1 means the rows were never read, so nothing else is compared.
  if (r.queried != 1) {
    seen = "the report query answered 0";
    return false;
  }
  seen = "data file " + fileText(r.data) + ", log file " + fileText(r.log);
  std::string wrong;
  // Names are compared only after the blanks are trimmed, and `seen` keeps them as they were read.
  if (withoutTrailingBlanks(r.data.name) != t.database) wrong += "; first row is not the data file";
  if (withoutTrailingBlanks(r.log.name) != t.logFile) wrong += "; second row is not the log file";
  // A page count of zero or less counts as unread.
  if (r.data.pages <= 0 || r.log.pages <= 0) wrong += "; a size did not read as a number";
  // Every fault is added to the list, so `seen` names them all, and the check passes only when
  // none was found.
  if (r.thirdRow) wrong += "; a third row";
  seen += wrong;
  return wrong.empty();
}

std::string modelText(const Listing& l) {
  // Read failure, then absence, then the model; only a listed database has a model to show.
  if (l.queried != 1) return "sys.databases could not be read";
  if (!l.listed) return "the database is not in sys.databases";
  return "recovery model " + u8(l.recoveryModel);
}

Listing listing(CheckState& s) {
  return readListing(s.admin.db, s.texts.listing, s.texts.database);
}

// Read through the admin session on master, so the tool session's pool and record set stay as the
// check left them.
int64_t watchedLogPages(CheckState& s) {
  return readReport(s.admin.db, s.texts.reportQuery).log.pages;
}

// Grows the log by 64 MB, so that the next shrink has free space at its end to release.
int32_t growLog(CheckState& s, int64_t& before, int64_t& after) {
  before = watchedLogPages(s);
  // Pages are 8 KB, so 128 pages make 1 MB; a log of 1024 pages asks for 8 + 64 = 72 MB.
  const int32_t grown = s.admin.db.execute(s.texts.growLog(before / 128 + 64));
  // Releases the record set before the re-read queries through the same session.
  s.admin.db.close();
  after = watchedLogPages(s);
  return grown;
}

// The tool's cleanLog, success path or failure path, up to its after-report.
void closeAsTheCleanupDoes(CheckState& s, int32_t executed) {
  // An answer of 1 takes two closes and any other answer one; the after-report runs on whatever
  // connection that leaves.
  if (executed == 1) s.tool.db.close();
  s.tool.db.close();
}

bool checkConnect(CheckState& s, std::string& seen) {
  const auto start = Clock::now();
  const int32_t connected = s.admin.db.connect(s.target.server, kMaster, kLogin, s.target.password);
  const auto took = Clock::now() - start;
  const int32_t pooled = s.admin.connection.pooledCount();
  seen = "connect answered " + number(connected) + "; " + number(pooled) +
         " pooled connections to master in " + seconds(took);
  // Passes only when connect answered 1 and the pool holds exactly the count it is built to open.
  return connected == 1 && pooled == rg_ShuJuKu_ODBCShuJuKu::kConnectCount;
}

bool checkWrongPassword(CheckState& s, std::string& seen) {
  DatabaseSession wrong;
  const auto start = Clock::now();
  const int32_t connected =
      wrong.db.connect(s.target.server, kMaster, kLogin, s.target.password + u"#not-it");
  const auto took = Clock::now() - start;
  seen = "connect answered " + number(connected) + " after " + seconds(took) + " (login timeout " +
         number(kLoginTimeoutSeconds) + " s)";
  return connected == 0 && took <= std::chrono::seconds(kLoginTimeoutSeconds + 1);
}

bool checkCreate(CheckState& s, std::string& seen) {
  int32_t created = 0;
  Listing after;
  {
    // Held together with `owned`, so the interrupt's thread never sees a CREATE in flight that is
    // not yet marked as owned.
    platform::CriticalSectionLock hold(s.lifecycle);
    const Listing before = listing(s);
    // A failed read or a name already taken stops here with `owned` false, so scratchReady stops
    // the rest and no foreign database is dropped.
    if (before.queried != 1 || before.listed) {
      seen = before.listed ? "a database named " + quoted(s.texts.database) + " exists; left alone"
                           : modelText(before);
      return false;
    }
    // Ours from the moment CREATE is sent for a free name: whatever its answer or the
    // read after it says, the drop goes to look for it.
    s.owned = true;
    created = s.admin.db.execute(s.texts.create);
    // Releases the record set so the listing can query through it.
    s.admin.db.close();
    after = listing(s);
  }
  seen = "CREATE DATABASE answered " + number(created) + "; " + modelText(after);
  // No connect is tried to a database that is not listed.
  if (!after.listed) return false;
  const int32_t connected =
      s.tool.db.connect(s.target.server, s.texts.database, kLogin, s.target.password);
  seen += "; connect to it answered " + number(connected) + " with " +
          number(s.tool.connection.pooledCount()) + " pooled connections";
  return created == 1 && after.recoveryModel == kFull && connected == 1;
}

bool checkGrowLog(CheckState& s, std::string& seen) {
  int64_t before = 0;
  // Writes straight into the shared field that size-report and cleanup compare against.
  const int32_t grown = growLog(s, before, s.grownLogPages);
  seen = "MODIFY FILE answered " + number(grown) + "; log " + number(before) + " -> " +
         number(s.grownLogPages) + " pages";
  return grown == 1 && s.grownLogPages > before;
}

bool checkSizeReport(CheckState& s, std::string& seen) {
  const ReportRows rows = readReport(s.tool.db, s.texts.reportQuery);
  bool right = rowsRight(rows, s.texts, seen);
  // The grown page count is compared only when the rows are otherwise right.
  if (right && rows.log.pages != s.grownLogPages) {
    seen += "; the log should have " + number(s.grownLogPages) + " pages";
    right = false;
  }
  return right;
}

bool checkCleanup(CheckState& s, std::string& seen) {
  const int32_t executed = s.tool.db.execute(s.texts.cleanupBatch);
  // Read at once, as cleanLog does: the next call starts new lists.
  BatchReply& reply = s.cleanupReply;
  reply.messages = s.tool.db.lastMessages();
  reply.shrinkRow = s.tool.db.lastShrinkRow(reply.currentPages, reply.estimatedPages);
  closeAsTheCleanupDoes(s, executed);
  // Kept for report-after-cleanup, which only judges these rows.
  s.afterCleanup = readReport(s.tool.db, s.texts.reportQuery);
  const Listing model = listing(s);
  const int64_t after = watchedLogPages(s);
  seen = "batch answered " + number(executed) + "; " + modelText(model) + "; log " +
         number(s.grownLogPages) + " -> " + number(after) + " pages";
  // Passing needs the batch's 1, FULL again, and a log smaller than the one grow-log left.
  return executed == 1 && model.recoveryModel == kFull && after < s.grownLogPages;
}

bool checkReportAfterCleanup(CheckState& s, std::string& seen) {
  const bool right = rowsRight(s.afterCleanup, s.texts, seen);
  // rowsRight fills `seen` first; the prefix goes in front of it afterwards.
  seen = "same record set right after the batch: " + seen;
  return right;
}

// Runs the same batch on a log that was already shrunk; passing needs 1, FULL and right rows.
bool checkSecondCleanup(CheckState& s, std::string& seen) {
  const int32_t executed = s.tool.db.execute(s.texts.cleanupBatch);
  closeAsTheCleanupDoes(s, executed);
  std::string rows;
  const bool right = rowsRight(readReport(s.tool.db, s.texts.reportQuery), s.texts, rows);
  const Listing model = listing(s);
  seen = "batch answered " + number(executed) + "; " + modelText(model) + "; after-report " + rows;
  return executed == 1 && model.recoveryModel == kFull && right;
}

bool checkBatchThatGoesOn(CheckState& s, std::string& seen) {
  int64_t before = 0, grown = 0;
  // Grown again into local counts, so grownLogPages keeps grow-log's value.
  if (growLog(s, before, grown) != 1 || grown <= before) {
    seen = "the log could not be grown first (" + number(before) + " -> " + number(grown) + ")";
    return false;
  }
  const int32_t executed = s.tool.db.execute(s.texts.batchThatGoesOn);
  closeAsTheCleanupDoes(s, executed);
  s.afterFailure = readReport(s.tool.db, s.texts.reportQuery);
  const Listing model = listing(s);
  const int64_t after = watchedLogPages(s);
  seen = "batch with RAISERROR class 16 after the switch to SIMPLE answered " + number(executed) +
         "; log " + number(grown) + " -> " + number(after) + " pages, " + modelText(model) +
         " (the shrink and the switch back come after the error)";
  // An answer of 0 together with a smaller log and FULL again shows that the statements after
  // RAISERROR still ran.
  return executed == 0 && after < grown && model.recoveryModel == kFull;
}

bool checkReportAfterFailure(CheckState& s, std::string& seen) {
  const bool right = rowsRight(s.afterFailure, s.texts, seen);
  seen = "same record set right after the failed batch: " + seen;
  return right;
}

bool checkRestoreFull(CheckState& s, std::string& seen) {
  const int32_t executed = s.tool.db.execute(s.texts.batchThatStops);
  // Read before any close, while the stopped batch has left the database in SIMPLE.
  const Listing left = listing(s);
  // cleanLog's failure path: close, the restore on the next pooled connection, close, report.
  closeAsTheCleanupDoes(s, executed);
  // The restore runs after the close, on the next pooled connection, as the failure path does.
  const int32_t restored = s.tool.db.execute(s.texts.restoreFull);
  s.tool.db.close();
  std::string rows;
  const bool right = rowsRight(readReport(s.tool.db, s.texts.reportQuery), s.texts, rows);
  const Listing model = listing(s);
  seen = "batch with THROW after the switch to SIMPLE answered " + number(executed) + " and left " +
         modelText(left) + "; " + u8(s.texts.restoreFull) + " answered " + number(restored) + "; " +
         modelText(model) + "; after-report " + rows;
  return executed == 0 && left.recoveryModel == kSimple && restored == 1 &&
         model.recoveryModel == kFull && right;
}

// The rest needs a connection to master, and then the scratch database and a pool on it;
// a check that fails for another reason (an answer of 0 where 1 was due) lets them run.
bool masterReached(CheckState& s) { return s.admin.connection.pooledCount() > 0; }

// Needs both a database this run created and a live pool on it; without either, the checks after
// create stop.
bool scratchReady(CheckState& s) { return s.owned && s.tool.connection.pooledCount() > 0; }

}  // namespace

const std::vector<Check>& allChecks() {
  // Built once; the order here is the run order, and only connect and create can stop the checks
  // that follow them.
  static const std::vector<Check> checks = {
      {"connect", &checkConnect, &masterReached},
      {"wrong-password", &checkWrongPassword, nullptr},
      {"create", &checkCreate, &scratchReady},
      {"grow-log", &checkGrowLog, nullptr},
      {"size-report", &checkSizeReport, nullptr},
      {"cleanup", &checkCleanup, nullptr},
      {"cleanup-messages", &checkCleanupMessages, nullptr},
      {"report-after-cleanup", &checkReportAfterCleanup, nullptr},
      {"second-cleanup", &checkSecondCleanup, nullptr},
      {"failing-batch", &checkBatchThatGoesOn, nullptr},
      {"report-after-failure", &checkReportAfterFailure, nullptr},
      {"restore-full", &checkRestoreFull, nullptr},
      {"failed-statement", &checkFailedStatement, nullptr},
      {"database-state", &checkDatabaseState, nullptr},
      {"open-transaction", &checkOpenTransaction, nullptr},
      {"last-log-backup", &checkLastLogBackup, nullptr},
  };
  return checks;
}

bool dropScratch(const Target& target, const ScratchTexts& texts, std::string& seen) {
  const std::string name = quoted(texts.database);
  const std::string byHand = "; drop it by hand: " + u8(texts.drop);
  // A session of its own, independent of the sessions the checks used.
  DatabaseSession fresh;
  if (fresh.db.connect(target.server, kMaster, kLogin, target.password) != 1) {
    seen = "no connection to master" + byHand;
    return false;
  }
  // A CREATE that made nothing leaves nothing to drop; when even this read fails, the drop
  // is tried all the same.
  const Listing there = readListing(fresh.db, texts.listing, texts.database);
  // Only a read that succeeded and found nothing counts as nothing to drop.
  if (there.queried == 1 && !there.listed) {
    seen = "nothing to drop: " + name + " is not in sys.databases";
    return true;
  }
  const int32_t dropped = fresh.db.execute(texts.drop);
  // Releases the record set before the re-read.
  fresh.db.close();
  const Listing gone = readListing(fresh.db, texts.listing, texts.database);
  seen = "DROP DATABASE " + name + " on a fresh connection answered " + number(dropped) + "; ";
  if (gone.queried != 1) {
    seen += "sys.databases could not be read" + byHand;
    return false;
  }
  if (gone.listed) {
    seen += "it is still in sys.databases" + byHand;
    return false;
  }
  seen += "no longer in sys.databases";
  // Gone from the listing but with DROP answering 0 still fails.
  return dropped == 1;
}

}  // namespace dbcheck
