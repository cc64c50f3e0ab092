#pragma once
// The checks, each a behaviour of the database layer that the tool relies on, run in
// order against a scratch database through the tool's own classes.
#include <cstdint>
#include <string>
#include <vector>

#include "db_check/database_session.h"
#include "db_check/scratch_texts.h"
#include "platform/critical_section.h"
#include "workflow/database_operations.h"

namespace dbcheck {

struct Target {
  Text server;
  Text password;
};

// What a batch's execute left to read: its messages and DBCC SHRINKFILE's row.
struct BatchReply {
  std::vector<ServerMessage> messages;
  bool shrinkRow = false;
  int64_t currentPages = 0;
  int64_t estimatedPages = 0;
};

// What the checks share, with the interrupt's thread too (`owned`, under `lifecycle`).
struct CheckState {
  CheckState(const Target& t, const ScratchTexts& s) : target(t), texts(s) {}

  const Target& target;
  const ScratchTexts& texts;
  DatabaseSession admin;  // connected to master: creates the scratch database and watches it
  DatabaseSession tool;   // connected to the scratch database, used as the tool uses its own
  platform::CriticalSection lifecycle;  // held while the scratch database is made or dropped
  bool owned = false;  // this run sent CREATE for a free name: the only database it may drop
  int64_t grownLogPages = 0;
  BatchReply cleanupReply;
  ReportRows afterCleanup;
  ReportRows afterFailure;
};

using CheckFunction = bool (*)(CheckState& state, std::string& seen);
using Readiness = bool (*)(CheckState& state);

struct Check {
  const char* name;
  CheckFunction run;
  // When set and false after the check (pass or fail), the checks after it can't run.
  Readiness readyForTheRest;
};

const std::vector<Check>& allChecks();

// On a connection of its own to master: looks for the database in sys.databases (not
// there: nothing to drop, a pass), DROP DATABASE, then looks for it again.
bool dropScratch(const Target& target, const ScratchTexts& texts, std::string& seen);

// ADO's default ConnectionTimeout, which the odbc backend applies as the login timeout.
inline constexpr int kLoginTimeoutSeconds = 15;

}  // namespace dbcheck
