// Runs the statements of the T-SQL subset against the catalog and encodes their results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bytes.h"
#include "catalog.h"
#include "scenario.h"
#include "tokens.h"

namespace standin {

// Per-connection state a statement can read or change.
struct ExecContext {
  std::string database;
  SessionInfo session{};  // @@SPID and who owns this connection's transaction
  int tranCount = 0;      // @@TRANCOUNT
  std::uint64_t transactionDescriptor = 0;
};

// One statement's reply: its tokens, then the fields of its closing DONE, which the batch
// runner writes so that it can set the more-bit.
struct StatementReply {
  Bytes tokens;
  std::uint16_t doneStatus = tds::kDoneFinal;
  std::uint16_t command = tds::kCmdNone;
  std::uint64_t rows = 0;
  bool failed = false;
  bool abortBatch = false;       // the rest of the batch does not run
  bool closeConnection = false;  // a fatal error (class 20 and above)
  std::string errorSummary;      // "number: text" of the first error, for the event log
};

class Engine {
 public:
  Engine(Catalog& catalog, const Scenario& scenario, std::u16string serverName);

  StatementReply execute(std::string_view statement, ExecContext& ctx);
  // A message as this server words it (server name filled in).
  tds::ServerMessage message(int number, int severity, std::string_view text, int state = 1) const;

 private:
  Catalog& catalog_;
  const Scenario& scenario_;
  std::u16string serverName_;
};

}  // namespace standin
