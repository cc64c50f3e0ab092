// What one run of the stand-in serves: the sa password, the databases and the faults to
// inject. Read from a small line-based file (format in README.md) or built for --demo.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"
#include "fail_once_after.h"

namespace standin {

// Fails the first statement whose text contains `match` (ASCII case ignored).
struct StatementFault {
  std::string match;
  int number = 50000;
  int severity = 16;
  bool abortBatch = false;
  std::string message;
};

// Stalls before each statement whose text contains `match` (ASCII case ignored), as a
// long-running statement does; an ATTENTION cuts the stall short.
struct StatementDelay {
  std::string match;
  int ms = 0;
};

struct Faults {
  std::optional<int> refuseLoginsAfter;  // successful logins allowed before refusing
  int loginDelayMs = 0;
  int batchDelayMs = 0;
  bool noAnswer = false;  // accept connections, read, never reply
  // Ask for TLS at PRELOGIN, then refuse the client's hello with a fatal alert and close.
  bool tlsHandshakeFailure = false;
  std::vector<StatementFault> statementErrors;
  std::vector<StatementDelay> statementDelays;
  std::vector<std::string> disconnectOn;  // drop the connection mid-reply at such a statement
  bool availabilityGroup = false;         // ALTER DATABASE ... SET RECOVERY fails with 1468
  std::shared_ptr<FailOnceAfter> failOnceAfter;  // shared by every connection
  // From the first statement containing such a text on, no connection is answered again.
  std::vector<std::string> silentFrom;
  // silent-from ... open-only: only the connections open at that moment fall silent (their
  // link broke, the server lives on); later ones are answered.
  bool silentOpenOnly = false;
};

enum class SysfilesText { kNVarChar, kNChar };

struct Scenario {
  std::optional<std::string> password;
  int packetSize = 0;  // 0: whatever the client asks for
  SysfilesText sysfilesText = SysfilesText::kNVarChar;
  std::vector<Database> databases;  // master is always among them
  Faults faults;
  // SQL Server 2000: no sys schema, so sys.databases and the sys.dm_* views answer 208.
  bool oldServer = false;
};

struct ScenarioResult {
  std::optional<Scenario> scenario;
  std::string error;  // "line N: ..." when scenario is empty
};

ScenarioResult parseScenario(std::string_view text);

// Maroveldb with a data file of 5 GB and a 6 GB log that is almost all inactive.
Scenario demoScenario();

}  // namespace standin
