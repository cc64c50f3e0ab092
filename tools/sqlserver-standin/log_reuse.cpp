/*
 * One table links each ReuseWait to its log_reuse_wait_desc name, and names are looked up and
 * parsed by linear search over it. The number is the enum value itself, so unused numbers such as
 * 10 to 12 have no enumerator.
 */
#include "log_reuse.h"

#include <array>
#include <utility>

#include "text.h"

namespace standin {
namespace {

constexpr std::array<std::pair<ReuseWait, std::string_view>, 13> kNames = {{
    {ReuseWait::kNothing, "NOTHING"},
    {ReuseWait::kCheckpoint, "CHECKPOINT"},
    {ReuseWait::kLogBackup, "LOG_BACKUP"},
    {ReuseWait::kActiveBackupOrRestore, "ACTIVE_BACKUP_OR_RESTORE"},
    {ReuseWait::kActiveTransaction, "ACTIVE_TRANSACTION"},
    {ReuseWait::kDatabaseMirroring, "DATABASE_MIRRORING"},
    {ReuseWait::kReplication, "REPLICATION"},
    {ReuseWait::kDatabaseSnapshotCreation, "DATABASE_SNAPSHOT_CREATION"},
    {ReuseWait::kLogScan, "LOG_SCAN"},
    {ReuseWait::kAvailabilityReplica, "AVAILABILITY_REPLICA"},
    {ReuseWait::kOldestPage, "OLDEST_PAGE"},
    {ReuseWait::kOtherTransient, "OTHER_TRANSIENT"},
    {ReuseWait::kXtpCheckpoint, "XTP_CHECKPOINT"},
}};

}  // namespace

std::string reuseWaitName(ReuseWait w) {
  for (const auto& [value, name] : kNames) {
    if (value == w) return std::string(name);
  }
  // Reached only for a value missing from kNames, such as one cast from an unlisted number.
  return "NOTHING";
}

int reuseWaitNumber(ReuseWait w) { return static_cast<int>(w); }

std::optional<ReuseWait> parseReuseWait(std::string_view word) {
  for (const auto& [value, name] : kNames) {
    // Case-insensitive, so "log_backup" parses as kLogBackup.
    if (equalsNoCase(word, name)) return value;
  }
  return std::nullopt;
}

bool holdsLog(ReuseWait w) {
  // For example, ACTIVE_TRANSACTION gives true.
  return w != ReuseWait::kNothing && w != ReuseWait::kCheckpoint && w != ReuseWait::kLogBackup;
}

}  // namespace standin
