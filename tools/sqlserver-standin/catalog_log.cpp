// The catalog's view of the log: what holds it (the reuse wait, open transactions), the
// transactions of connections, and msdb's backup history.
#include <algorithm>

#include "catalog.h"
#include "text.h"

namespace standin {

void Catalog::truncateLog(Database& db) {
  // When holdsLog counts the current reuse wait as holding the log, nothing changes, and no
  // transaction is looked at.
  if (holdsLog(db.reuseWait)) return;
  if (transactionOpenIn(db)) {
    // The oldest open transaction pins the log, and the reuse wait says so from now on.
    db.reuseWait = ReuseWait::kActiveTransaction;
    db.reuseHeldByTransaction = true;
    return;
  }
  for (DbFile& f : db.files) {
    // Log pages in use fall to the active part and never rise: used 900 with active 96 becomes 96,
    // and used 50 stays 50.
    if (f.isLog) f.used = std::min(f.used, f.active);
  }
  if (db.reuseWait == ReuseWait::kLogBackup) db.reuseWait = ReuseWait::kNothing;
}

bool Catalog::transactionOpenIn(const Database& db) const {
  // Scenario transactions never end, so a database that has any is always held. Live writes match
  // by name in any case.
  if (!db.openTransactions.empty()) return true;
  for (const LiveTransaction& t : live_) {
    for (const auto& write : t.writes) {
      if (equalsNoCase(write.first, db.name)) return true;
    }
  }
  return false;
}

bool Catalog::takeLogEndInUse(Database& db) {
  // A count of 2 answers true, true, then false. -1 is never counted down, so it answers true
  // every time.
  if (db.logEndInUse == 0) return false;
  if (db.logEndInUse > 0) --db.logEndInUse;
  return true;
}

void Catalog::recordWrite(const SessionInfo& who, std::string_view database,
                          std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(live_.begin(), live_.end(), [&](const LiveTransaction& t) {
    return t.who.sessionId == who.sessionId;
  });
  // One entry per session: the SessionInfo from its first write is kept, and later ones are
  // ignored.
  if (it == live_.end()) it = live_.insert(live_.end(), LiveTransaction{who, {}});
  for (const auto& write : it->writes) {
    // Only the first write per database is stored, so its time is the transaction's begin there.
    if (equalsNoCase(write.first, database)) return;
  }
  const Database* db = find(database);
  // An unknown name is stored as given, so a database created later under that name counts this
  // transaction as open.
  it->writes.emplace_back(db ? db->name : std::string(database), now);
}

void Catalog::endTransaction(int sessionId) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(live_.begin(), live_.end(),
                         [&](const LiveTransaction& t) { return t.who.sessionId == sessionId; });
  if (it == live_.end()) return;
  // Removed before transactionOpenIn runs below, so the ending transaction no longer holds its own
  // databases.
  LiveTransaction ended = std::move(*it);
  live_.erase(it);
  for (const auto& write : ended.writes) {
    Database* db = find(write.first);
    // Only a wait that this flag marks is cleared, and only when no scenario or other live
    // transaction remains in that database.
    if (!db || !db->reuseHeldByTransaction || transactionOpenIn(*db)) continue;
    db->reuseWait = ReuseWait::kNothing;
    db->reuseHeldByTransaction = false;
    // Under SIMPLE the next checkpoint truncates the log that the transaction held.
    if (db->recovery == Recovery::kSimple) truncateLog(*db);
  }
}

std::optional<OldestTransaction> Catalog::oldestTransaction(
    std::string_view database, std::chrono::system_clock::time_point now) const {
  std::lock_guard lock(mutex_);
  const Database* db = find(database);
  if (!db) return std::nullopt;
  std::optional<OldestTransaction> oldest;
  auto consider = [&](const SessionInfo& who, std::chrono::system_clock::time_point begin) {
    if (!oldest || begin < oldest->begin) oldest = OldestTransaction{who, begin};
  };
  for (const ScenarioTransaction& t : db->openTransactions) {
    // Scenario transactions begin ageSeconds before the call. Because the comparison is strict, on
    // a tie the one considered first stays, and scenario transactions are considered first.
    consider(t.session, now - std::chrono::seconds(t.ageSeconds));
  }
  for (const LiveTransaction& t : live_) {
    for (const auto& write : t.writes) {
      if (equalsNoCase(write.first, db->name)) consider(t.who, write.second);
    }
  }
  return oldest;
}

std::optional<std::string> Catalog::lastBackup(std::string_view database, char type) const {
  std::lock_guard lock(mutex_);
  std::optional<std::string> latest;
  for (const HistoryRow& row : history_) {
    // An unknown database, or a type without rows, gives nullopt.
    if (row.backup.type != type || !equalsNoCase(row.database, database)) continue;
    // The fixed "yyyy-mm-dd hh:mi:ss" form sorts as the dates do.
    if (!latest || row.backup.finished > *latest) latest = row.backup.finished;
  }
  return latest;
}

bool Catalog::sessionIdReserved(int sessionId) const {
  std::lock_guard lock(mutex_);
  for (const Database& db : databases_) {
    for (const ScenarioTransaction& t : db.openTransactions) {
      if (t.session.sessionId == sessionId) return true;
    }
  }
  return false;
}

std::string Catalog::openTransactionsJson(const Database& db,
                                          const std::vector<LiveTransaction>& live) {
  std::string out = "[";
  auto add = [&](int sessionId) {
    // A size above 1 means an id already follows the "[": a scenario session 51 and a live session
    // 60 give "[51,60]".
    if (out.size() > 1) out += ',';
    out += std::to_string(sessionId);
  };
  for (const ScenarioTransaction& t : db.openTransactions) add(t.session.sessionId);
  for (const LiveTransaction& t : live) {
    for (const auto& write : t.writes) {
      if (equalsNoCase(write.first, db.name)) add(t.who.sessionId);
    }
  }
  return out + "]";
}

}  // namespace standin
