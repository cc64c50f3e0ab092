/*
 * Keeps the served databases in one vector guarded by mutex_. Each public method locks it and
 * looks up a database with the private find, which matches names in any case and does not lock.
 * Readers get copies or text, so nothing outside the lock points into the vector. Log pages are
 * released only through truncateLog, which checks the reuse wait and open transactions first.
 */
#include "catalog.h"

#include <algorithm>

#include "json.h"
#include "text.h"

namespace standin {

std::string recoveryName(Recovery r) {
  switch (r) {
    case Recovery::kSimple:
      return "SIMPLE";
    case Recovery::kFull:
      return "FULL";
    case Recovery::kBulkLogged:
      return "BULK_LOGGED";
  }
  // Reached only for a value outside the three enumerators.
  return "FULL";
}

std::optional<Recovery> parseRecovery(std::string_view word) {
  for (Recovery r : {Recovery::kSimple, Recovery::kFull, Recovery::kBulkLogged}) {
    // Matches the names recoveryName gives, in any case: "bulk_logged" parses, "BULK-LOGGED" does
    // not.
    if (equalsNoCase(word, recoveryName(r))) return r;
  }
  return std::nullopt;
}

std::string userAccessName(UserAccess a) {
  switch (a) {
    case UserAccess::kMulti:
      return "MULTI_USER";
    case UserAccess::kSingle:
      return "SINGLE_USER";
    case UserAccess::kRestricted:
      return "RESTRICTED_USER";
  }
  return "MULTI_USER";
}

Database newDatabase(std::string name) {
  Database db;
  db.name = std::move(name);
  db.recovery = Recovery::kFull;
  const std::string folder = "D:\\SQLData\\";
  // 1024 pages make the 8 MB. The data file starts with 296 pages used, and the log with 96 used,
  // all of them active.
  db.files.push_back(
      DbFile{db.name, false, 1024, 296, 0, 1024, -1, 8192, folder + db.name + ".mdf", 1});
  db.files.push_back(DbFile{db.name + "_log", true, 1024, 96, 96, 1024, 268435456, 8192,
                            folder + db.name + "_log.ldf", 2});
  return db;
}

Catalog::Catalog(std::vector<Database> databases) : databases_(std::move(databases)) {
  for (Database& db : databases_) {
    // Backup rows move into history_, so a stored Database carries none. A SIMPLE database starts
    // with its log truncated as far as it may be.
    for (BackupRecord& b : db.backups) history_.push_back({db.name, std::move(b)});
    db.backups.clear();
    if (db.recovery == Recovery::kSimple) truncateLog(db);
  }
}

Database* Catalog::find(std::string_view name) {
  for (Database& db : databases_) {
    if (equalsNoCase(db.name, name)) return &db;
  }
  return nullptr;
}

const Database* Catalog::find(std::string_view name) const {
  return const_cast<Catalog*>(this)->find(name);
}

std::optional<std::string> Catalog::canonicalName(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Database* db = find(name);
  return db ? std::optional(db->name) : std::nullopt;
}

std::optional<Database> Catalog::snapshot(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Database* db = find(name);
  return db ? std::optional(*db) : std::nullopt;
}

bool Catalog::setRecovery(std::string_view database, Recovery model) {
  std::lock_guard lock(mutex_);
  Database* db = find(database);
  if (!db) return false;
  db->recovery = model;
  if (model == Recovery::kSimple) truncateLog(*db);
  return true;
}

std::optional<ShrinkResult> Catalog::shrinkFile(std::string_view database,
                                                const ShrinkRequest& req) {
  std::lock_guard lock(mutex_);
  Database* db = find(database);
  if (!db) return std::nullopt;
  auto it = std::find_if(db->files.begin(), db->files.end(), [&](const DbFile& f) {
    return req.fileId ? f.fileId == *req.fileId : equalsNoCase(f.name, req.fileName);
  });
  if (it == db->files.end()) return std::nullopt;
  DbFile& f = *it;
  std::int64_t floor = f.used;
  // Target megabytes become pages at 128 per MB. With used 296, size 1024 and a 5 MB target, the
  // floor is 640 and the new size 640; with TRUNCATEONLY the floor stays 296. The min means a
  // shrink never grows a file.
  if (!req.truncateOnly && req.targetMb) floor = std::max(floor, *req.targetMb * 128);
  // The && keeps a data-file shrink from spending one of the scenario's log-end-in-use answers.
  const bool endInUse = f.isLog && takeLogEndInUse(*db);
  if (!endInUse) f.size = std::min(f.size, floor);
  return ShrinkResult{f.name, endInUse, db->id, f.fileId, f.size, f.minimum, f.used, f.used};
}

bool Catalog::createDatabase(Database db) {
  std::lock_guard lock(mutex_);
  if (find(db.name)) return false;
  // With ids 1 to 4 and 7 in use, the new database gets 8; with only the system ids, it gets 5.
  int highest = 4;  // 1 to 4 belong to the system databases
  for (const Database& d : databases_) highest = std::max(highest, d.id);
  db.id = highest + 1;
  // Truncated before it joins the list, so transactionOpenIn sees only live writes already
  // recorded under this name.
  if (db.recovery == Recovery::kSimple) truncateLog(db);
  databases_.push_back(std::move(db));
  return true;
}

DropOutcome Catalog::dropDatabase(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(databases_.begin(), databases_.end(),
                         [&](const Database& d) { return equalsNoCase(d.name, name); });
  if (it == databases_.end()) return DropOutcome::kUnknown;
  // Only id 1 is refused. The backup history kept under the name stays.
  if (it->id == 1) return DropOutcome::kSystem;
  databases_.erase(it);
  return DropOutcome::kDropped;
}

ResizeOutcome Catalog::growFile(std::string_view database, std::string_view file,
                                std::int64_t pages) {
  std::lock_guard lock(mutex_);
  Database* db = find(database);
  if (!db) return ResizeOutcome::kUnknownDatabase;
  auto it = std::find_if(db->files.begin(), db->files.end(),
                         [&](const DbFile& f) { return equalsNoCase(f.name, file); });
  if (it == db->files.end()) return ResizeOutcome::kUnknownFile;
  // An equal or smaller size is refused. A maxSize of -1 sets no limit; otherwise a size exactly
  // at maxSize is allowed. used is left alone, so the added pages count as free.
  if (pages <= it->size) return ResizeOutcome::kNotLarger;
  if (it->maxSize >= 0 && pages > it->maxSize) return ResizeOutcome::kOverMaxSize;
  it->size = pages;
  return ResizeOutcome::kResized;
}

bool Catalog::setUserAccess(std::string_view database, UserAccess access) {
  std::lock_guard lock(mutex_);
  Database* db = find(database);
  if (!db) return false;
  db->userAccess = access;
  return true;
}

std::vector<Database> Catalog::all() const {
  std::lock_guard lock(mutex_);
  std::vector<Database> out = databases_;
  // stable_sort keeps databases with equal ids in their stored order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Database& a, const Database& b) { return a.id < b.id; });
  return out;
}

std::string Catalog::stateJson() const {
  std::lock_guard lock(mutex_);
  JsonObject all;
  for (const Database& db : databases_) {
    JsonObject files;
    for (const DbFile& f : db.files) {
      JsonObject file;
      file.num("fileid", f.fileId).str("type", f.isLog ? "log" : "data");
      file.num("size", f.size).num("used", f.used);
      // Only log files carry active.
      if (f.isLog) file.num("active", f.active);
      files.raw(f.name, file.text());
    }
    JsonObject d;
    d.num("id", db.id).str("recovery", recoveryName(db.recovery)).raw("files", files.text());
    d.str("reuse_wait", reuseWaitName(db.reuseWait))
        .raw("open_transactions", openTransactionsJson(db, live_));
    all.raw(db.name, d.text());
  }
  return all.text();
}

}  // namespace standin
