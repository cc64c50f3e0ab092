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
  return "FULL";
}

std::optional<Recovery> parseRecovery(std::string_view word) {
  for (Recovery r : {Recovery::kSimple, Recovery::kFull, Recovery::kBulkLogged}) {
    if (equalsNoCase(word, recoveryName(r))) return r;
  }
  return std::nullopt;
}

namespace {

void truncateInactiveLog(Database& db) {
  for (DbFile& f : db.files) {
    if (f.isLog) f.used = std::min(f.used, f.active);
  }
}

}  // namespace

Catalog::Catalog(std::vector<Database> databases) : databases_(std::move(databases)) {
  for (Database& db : databases_) {
    if (db.recovery == Recovery::kSimple) truncateInactiveLog(db);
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
  if (model == Recovery::kSimple) truncateInactiveLog(*db);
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
  if (!req.truncateOnly && req.targetMb) floor = std::max(floor, *req.targetMb * 128);
  f.size = std::min(f.size, floor);
  return ShrinkResult{db->id, f.fileId, f.size, f.minimum, f.used, f.used};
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
      if (f.isLog) file.num("active", f.active);
      files.raw(f.name, file.text());
    }
    JsonObject d;
    d.num("id", db.id).str("recovery", recoveryName(db.recovery)).raw("files", files.text());
    all.raw(db.name, d.text());
  }
  return all.text();
}

}  // namespace standin
