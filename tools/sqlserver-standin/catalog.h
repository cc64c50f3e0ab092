// The databases the stand-in serves, their files and recovery models. One catalog is
// shared by every connection, so each operation takes the catalog's lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

struct Database {
  std::string name;
  int id = 0;
  Recovery recovery = Recovery::kFull;
  UserAccess userAccess = UserAccess::kMulti;
  std::vector<DbFile> files;  // data files first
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
  // false when the database is unknown. Under SIMPLE the log keeps only its active part.
  bool setRecovery(std::string_view database, Recovery model);
  // Releases the free space at the end of the file down to its used part (and, without
  // TRUNCATEONLY, not below the target). nullopt when the file is unknown.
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

 private:
  Database* find(std::string_view name);
  const Database* find(std::string_view name) const;

  mutable std::mutex mutex_;
  std::vector<Database> databases_;
};

}  // namespace standin
