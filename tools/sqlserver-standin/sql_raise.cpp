// RAISERROR and THROW: errors a batch raises on purpose. As on SQL Server, RAISERROR fails
// only its own statement (the batch goes on) unless its class ends the connection, while
// THROW outside TRY...CATCH ends the batch.
#include <algorithm>

#include "sql_statement.h"

namespace standin {
namespace {

constexpr int kUserMessageNumber = 50000;

}  // namespace

// RAISERROR ( 'text' | N'text' , severity , state ) [WITH LOG | NOWAIT | SETERROR [, ...]]
// without substitution arguments.
StatementReply Statement::raiseError() {
  std::optional<std::string> text;
  std::optional<std::int64_t> severity, state;
  if (!c.symbol('(') || !(text = c.string()) || !c.symbol(',') || !(severity = c.number()) ||
      !c.symbol(',') || !(state = c.number()) || !c.symbol(')') || *state > 255) {
    return reply.failSyntax(c);
  }
  bool withLog = false;
  if (c.keyword("WITH")) {
    do {
      if (c.keyword("LOG")) {
        withLog = true;
      } else if (!c.keyword("NOWAIT") && !c.keyword("SETERROR")) {
        return reply.failSyntax(c);
      }
    } while (c.symbol(','));
  }
  if (!c.atEnd()) return reply.failSyntax(c);
  const int level = static_cast<int>(std::min<std::int64_t>(*severity, 25));
  if (level > 18 && !withLog) {
    reply.error(2754, 16,
                "Error severity levels greater than 18 can only be specified by members of the "
                "sysadmin role, using the WITH LOG option.");
  } else if (level <= 10) {
    reply.info(kUserMessageNumber, *text, static_cast<int>(*state), level);
  } else {
    reply.error(kUserMessageNumber, level, *text, static_cast<int>(*state),
                level >= 20 ? ErrorReach::kConnection : ErrorReach::kStatement);
  }
  return reply.finish();
}

// THROW number, 'text' | N'text', state
StatementReply Statement::throwError() {
  std::optional<std::int64_t> number, state;
  std::optional<std::string> text;
  if (!(number = c.number()) || !c.symbol(',') || !(text = c.string()) || !c.symbol(',') ||
      !(state = c.number()) || !c.atEnd() || *state > 255) {
    return reply.failSyntax(c);
  }
  if (*number < kUserMessageNumber) {
    reply.error(35100, 16,
                "Error number " + std::to_string(*number) +
                    " in the THROW statement is outside the valid range. Specify an error "
                    "number in the valid range of 50000 to 2147483647.",
                1, ErrorReach::kBatch);
  } else {
    reply.error(static_cast<int>(*number), 16, *text, static_cast<int>(*state), ErrorReach::kBatch);
  }
  return reply.finish();
}

}  // namespace standin
