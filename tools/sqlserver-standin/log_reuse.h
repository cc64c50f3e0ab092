// Why a database's log cannot be truncated: sys.databases' log_reuse_wait and
// log_reuse_wait_desc, with SQL Server's numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin {

enum class ReuseWait {
  kNothing = 0,
  kCheckpoint = 1,
  kLogBackup = 2,
  kActiveBackupOrRestore = 3,
  kActiveTransaction = 4,
  kDatabaseMirroring = 5,
  kReplication = 6,
  kDatabaseSnapshotCreation = 7,
  kLogScan = 8,
  kAvailabilityReplica = 9,
  kOldestPage = 13,
  kOtherTransient = 14,
  kXtpCheckpoint = 16,
};

// log_reuse_wait_desc: "NOTHING", "LOG_BACKUP", ...
std::string reuseWaitName(ReuseWait w);
// log_reuse_wait: the number SQL Server gives the reason.
int reuseWaitNumber(ReuseWait w);
// A name as reuseWaitName gives it, in any case; nullopt for anything else.
std::optional<ReuseWait> parseReuseWait(std::string_view word);
// True for the reasons that keep the log from being truncated by a switch to SIMPLE: all but
// NOTHING, CHECKPOINT (the switch truncates as a checkpoint would) and LOG_BACKUP (which the
// switch clears).
bool holdsLog(ReuseWait w);

}  // namespace standin
