// Runs one SQL batch statement by statement, streaming each statement's reply as it is
// ready and linking them with the DONE more-bit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "scenario.h"
#include "sql_engine.h"

namespace standin {

class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void send(const Bytes& tokens) = 0;
  // Asked before each statement: true when the client has sent ATTENTION.
  virtual bool attentionArrived() = 0;
  // Waits up to `ms` (a statement-delay fault); true as soon as ATTENTION arrives.
  virtual bool pause(int ms) = 0;
  // Asked before each statement: true once the server has fallen silent (silent-from).
  virtual bool silenced() { return false; }
};

struct BatchOutcome {
  enum class End {
    kCompleted,   // every statement ran (some may have failed)
    kAborted,     // an error stopped the batch
    kAttention,   // the client cancelled; the acknowledgement has been sent
    kDisconnect,  // a disconnect fault matched: the reply must be cut off here
    kFatal,       // an error of class 20 or above: the connection ends after the reply
    kSilent,      // silent-from: nothing more may be sent, from this statement on
  };
  End end = End::kCompleted;
  int statementsRun = 0;
  std::vector<std::string> errors;  // "number: text", in order
  std::string silentAt;  // kSilent: the statement that matched silent-from ("" if another did)
};

std::string batchEndName(BatchOutcome::End end);

BatchOutcome runBatch(Engine& engine, ExecContext& ctx, std::string_view text, const Faults& faults,
                      ReplySink& sink);

}  // namespace standin
