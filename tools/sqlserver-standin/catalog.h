// The databases the stand-in serves, their files and recovery models. One catalog is
// shared by every connection, so each operation takes the catalog's lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log_reuse.h"

namespace standin {

enum class Recovery { kSimple, kFull, kBulkLogged };

std::string recoveryName(Recovery r);  // "SIMPLE", "FULL", "BULK_LOGGED"
std::optional<Recovery> parseRecovery(std::string_view word);

// Sizes are in 8 KB pages, as sysfiles reports them.
struct DbFile {
  std::string name;  // logical name
  bool isLog = false;
  std::int64_t size = 0;
  std::int64_t used = 0;    // pages in use; what a shrink cannot release
  std::int64_t active = 0;  // log only: the part still needed under any recovery model
  std::int64_t minimum = 128;
  std::int64_t maxSize = -1;  // -1: unlimited
  std::int64_t growth = 8192;
  std::string path;
  int fileId = 0;
};

// Who may connect (sys.databases user_access_desc). Only shown: ROLLBACK IMMEDIATE ends
// no other connection here.
enum class UserAccess { kMulti, kSingle, kRestricted };

std::string userAccessName(UserAccess a);  // "MULTI_USER", "SINGLE_USER", "RESTRICTED_USER"

// The session behind a transaction, as sys.dm_exec_sessions shows it.
struct SessionInfo {
  int sessionId = 0;
  std::string login;
  std::string host;
  std::string program;
};

// An open transaction a scenario describes; it never ends, and is always ageSeconds old when
// asked.
struct ScenarioTransaction {
  SessionInfo session;
  std::int64_t ageSeconds = 0;
};

// A row of msdb.dbo.backupset.
struct BackupRecord {
  char type = 'D';       // 'D' full, 'I' differential, 'L' log
  std::string finished;  // "yyyy-mm-dd hh:mi:ss", the form convert(..., 120) gives
};

struct Database {
  std::string name;
  int id = 0;
  Recovery recovery = Recovery::kFull;
  UserAccess userAccess = UserAccess::kMulti;
  std::vector<DbFile> files;  // data files first
  ReuseWait reuseWait = ReuseWait::kNothing;
  // The reuse wait is ACTIVE_TRANSACTION because a truncation met a connection's open
  // transaction; the end of the last one clears it.
  bool reuseHeldByTransaction = false;
  int logEndInUse = 0;  // log shrinks still to answer 9008; -1: every one
  std::vector<ScenarioTransaction> openTransactions;
  std::vector<BackupRecord> backups;  // the catalog keeps them as msdb's history
};

// The oldest open transaction that has written to a database.
struct OldestTransaction {
  SessionInfo session;
  std::chrono::system_clock::time_point begin;
};

// What CREATE DATABASE gives a new database: a data file <name> and a log <name>_log of
// 8 MB each, as SQL Server 2016 and later make them from model, in FULL recovery.
Database newDatabase(std::string name);

enum class DropOutcome { kDropped, kUnknown, kSystem };

enum class ResizeOutcome { kResized, kUnknownDatabase, kUnknownFile, kNotLarger, kOverMaxSize };

struct ShrinkRequest {
  std::string fileName;  // by logical name, or
  std::optional<int> fileId;
  std::optional<std::int64_t> targetMb;
  bool truncateOnly = false;
};

struct ShrinkResult {
  std::string fileName;
  bool logEndInUse = false;  // the log kept its size: its end is in use (message 9008)
  int dbId = 0;
  int fileId = 0;
  std::int64_t currentSize = 0;
  std::int64_t minimumSize = 0;
  std::int64_t usedPages = 0;
  std::int64_t estimatedPages = 0;
};

class Catalog {
 public:
  explicit Catalog(std::vector<Database> databases);

  // The database's own spelling of a name given in any case; nullopt when unknown.
  std::optional<std::string> canonicalName(std::string_view name) const;
  std::optional<Database> snapshot(std::string_view name) const;
  // false when the database is unknown. Under SIMPLE the log keeps only its active part,
  // unless the reuse wait or an open transaction holds it.
  bool setRecovery(std::string_view database, Recovery model);
  // Releases the free space at the end of the file down to its used part (and, without
  // TRUNCATEONLY, not below the target); a log whose end is in use keeps its size. nullopt
  // when the file is unknown.
  std::optional<ShrinkResult> shrinkFile(std::string_view database, const ShrinkRequest& req);
  // false when a database of that name (in any case) exists already. Ids continue after the
  // highest one in use.
  bool createDatabase(Database db);
  // master cannot be dropped.
  DropOutcome dropDatabase(std::string_view name);
  // ALTER DATABASE ... MODIFY FILE (SIZE = ...): a file only grows; the new pages are free.
  ResizeOutcome growFile(std::string_view database, std::string_view file, std::int64_t pages);
  bool setUserAccess(std::string_view database, UserAccess access);
  // Every database, in id order (sys.databases).
  std::vector<Database> all() const;
  // Every database as one JSON object: {"Name":{"id":..,"recovery":..,"files":{..}},..}.
  std::string stateJson() const;

  // Transactions of connections (catalog_log.cpp). A write inside a transaction opens it in
  // that database (any name: tempdb too) at `now`, unless it is open there already.
  void recordWrite(const SessionInfo& who, std::string_view database,
                   std::chrono::system_clock::time_point now);
  // COMMIT, ROLLBACK or the connection's end. A reuse wait that the transaction held goes
  // back to NOTHING once no transaction is left in the database (and a SIMPLE log truncates).
  void endTransaction(int sessionId);
  // The transaction with the earliest begin time among the connections' and the scenario's.
  std::optional<OldestTransaction> oldestTransaction(
      std::string_view database, std::chrono::system_clock::time_point now) const;
  // The latest backup_finish_date of that type; nullopt when there is none.
  std::optional<std::string> lastBackup(std::string_view database, char type) const;
  // Session ids the scenario's transactions use, which no connection may take.
  bool sessionIdReserved(int sessionId) const;

 private:
  struct LiveTransaction {
    SessionInfo who;
    std::vector<std::pair<std::string, std::chrono::system_clock::time_point>> writes;
  };
  struct HistoryRow {
    std::string database;
    BackupRecord backup;
  };

  Database* find(std::string_view name);
  const Database* find(std::string_view name) const;
  // A truncation as a switch to SIMPLE or a checkpoint under SIMPLE makes it (lock held).
  void truncateLog(Database& db);
  bool transactionOpenIn(const Database& db) const;
  // A log shrink meets the end in use: counts down the scenario's log-end-in-use.
  static bool takeLogEndInUse(Database& db);
  static std::string openTransactionsJson(const Database& db,
                                          const std::vector<LiveTransaction>& live);

  mutable std::mutex mutex_;
  std::vector<Database> databases_;
  std::vector<LiveTransaction> live_;
  std::vector<HistoryRow> history_;
};

}  // namespace standin
