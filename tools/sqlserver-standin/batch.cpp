/*
 * Splits a batch into statements and runs them in order, one engine call each, sending each reply
 * and its DONE token through the sink as soon as it is ready. Before each statement the faults are
 * checked in a fixed order: silence, then attention (also during statement delays), then
 * disconnect. The first check that applies ends the batch with that outcome.
 */
#include "batch.h"

#include "sql_lexer.h"
#include "text.h"
#include "tokens.h"

namespace standin {

std::string batchEndName(BatchOutcome::End end) {
  switch (end) {
    case BatchOutcome::End::kCompleted:
      return "completed";
    case BatchOutcome::End::kAborted:
      return "aborted";
    case BatchOutcome::End::kAttention:
      return "attention";
    case BatchOutcome::End::kDisconnect:
      return "disconnect";
    case BatchOutcome::End::kFatal:
      return "fatal";
    case BatchOutcome::End::kSilent:
      return "silent";
  }
  return "completed";
}

namespace {

// silent-from: this statement, or an earlier one on any connection, silences the server.
bool fallsSilent(const std::string& statement, const Faults& faults, ReplySink& sink,
                 BatchOutcome& out) {
  // Only the first matching statement is recorded. When the sink was already silenced instead,
  // silentAt stays empty, the batch still ends silent, and nothing is sent.
  for (const std::string& match : faults.silentFrom) {
    if (containsNoCase(statement, match)) {
      out.silentAt = statement;
      break;
    }
  }
  if (out.silentAt.empty() && !sink.silenced()) return false;
  out.end = BatchOutcome::End::kSilent;
  return true;
}

}  // namespace

BatchOutcome runBatch(Engine& engine, ExecContext& ctx, std::string_view text, const Faults& faults,
                      ReplySink& sink) {
  BatchOutcome out;
  std::vector<std::string> statements;
  for (std::string& s : sql::splitStatements(text)) {
    sql::LexResult lex = sql::tokenize(s);
    // A statement that lexes cleanly to no tokens holds only comments or blanks; one that fails to
    // lex is kept so the engine can report it.
    if (!lex.ok || !lex.tokens.empty()) statements.push_back(std::move(s));  // drop comments
  }
  if (statements.empty()) {
    tds::TokenWriter w;
    w.done(tds::kDoneFinal, tds::kCmdNone, 0);
    sink.send(w.take());
    return out;
  }
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (fallsSilent(statements[i], faults, sink, out)) return out;
    bool attention = sink.attentionArrived();
    for (const StatementDelay& d : faults.statementDelays) {
      // Matching delays run one after another until attention arrives; after that no further pause
      // is taken.
      if (!attention && containsNoCase(statements[i], d.match)) attention = sink.pause(d.ms);
    }
    if (attention) {
      tds::TokenWriter w;
      w.done(tds::kDoneAttention, tds::kCmdNone, 0);
      sink.send(w.take());
      out.end = BatchOutcome::End::kAttention;
      return out;
    }
    for (const std::string& match : faults.disconnectOn) {
      if (containsNoCase(statements[i], match)) {
        out.end = BatchOutcome::End::kDisconnect;
        return out;
      }
    }
    StatementReply r = engine.execute(statements[i], ctx);
    ++out.statementsRun;
    if (r.failed) out.errors.push_back(r.errorSummary);
    // Every DONE except the batch's last carries the more-bit, so with three statements the first
    // two have it and the third does not; an aborting statement's DONE is final too.
    bool last = i + 1 == statements.size() || r.abortBatch;
    tds::TokenWriter done;
    done.done(static_cast<std::uint16_t>(r.doneStatus | (last ? 0 : tds::kDoneMore)), r.command,
              r.rows);
    Bytes tokens = std::move(r.tokens);
    Bytes tail = done.take();
    tokens.insert(tokens.end(), tail.begin(), tail.end());
    sink.send(tokens);
    // This is checked before abortBatch, so a statement that both closes and aborts ends as
    // kFatal; in either case its reply has already gone out.
    if (r.closeConnection) {
      out.end = BatchOutcome::End::kFatal;
      return out;
    }
    if (r.abortBatch) {
      out.end = BatchOutcome::End::kAborted;
      return out;
    }
  }
  return out;
}

}  // namespace standin
