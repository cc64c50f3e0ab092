// Transactions of a connection: BEGIN TRAN, COMMIT, ROLLBACK, and CREATE TABLE as the write
// that opens the transaction in a database (sys.dm_tran_database_transactions gets its begin
// time at the first write, not at BEGIN TRAN). The table itself is not kept.
#include <chrono>

#include "sql_statement.h"
#include "text.h"

namespace standin {
namespace {

// An optional transaction name (or @variable), then the end of the statement.
bool nameThenEnd(Cursor& c) {
  if (!c.atEnd()) {
    if (c.peek()->kind == sql::TokenKind::kVariable) {
      c.advance();
    } else if (!c.name()) {
      return false;
    }
  }
  return c.atEnd();
}

// ( ... ) with balanced parentheses up to the end of the statement, not empty.
bool columnList(Cursor& c) {
  if (!c.symbol('(')) return false;
  int depth = 1;
  bool any = false;
  while (!c.atEnd() && depth > 0) {
    if (c.symbol('(')) {
      ++depth;
    } else if (c.symbol(')')) {
      --depth;
    } else {
      c.advance();
      any = true;
    }
  }
  return depth == 0 && any && c.atEnd();
}

}  // namespace

std::optional<StatementReply> Statement::transactionStatement() {
  Cursor k = c;
  if (k.keyword("BEGIN")) {
    if (!k.keyword("TRAN") && !k.keyword("TRANSACTION")) return std::nullopt;  // BEGIN ... END
    if (!nameThenEnd(k)) return reply.failSyntax(k);
    if (ctx.tranCount++ == 0) {
      // As SQL Server does from TDS 7.2 on, the client learns the transaction's descriptor.
      const std::uint64_t sequence = (ctx.transactionDescriptor + 1) & 0xFFFFFFFFu;
      ctx.transactionDescriptor =
          (static_cast<std::uint64_t>(ctx.session.sessionId) << 32) | sequence;
      reply.tokens().envChangeTransaction(tds::kEnvBeginTransaction, ctx.transactionDescriptor);
    }
    return reply.finish();
  }
  const bool commit = k.keyword("COMMIT");
  if (commit || k.keyword("ROLLBACK")) {
    const bool word = k.keyword("TRAN") || k.keyword("TRANSACTION") || k.keyword("WORK");
    if (word ? !nameThenEnd(k) : !k.atEnd()) return reply.failSyntax(k);
    if (ctx.tranCount == 0) {
      const std::string what = commit ? "COMMIT" : "ROLLBACK";
      reply.error(commit ? 3902 : 3903, 16,
                  "The " + what + " TRANSACTION request has no corresponding BEGIN TRANSACTION.");
      return reply.finish();
    }
    // A nested COMMIT only counts down; ROLLBACK ends the whole transaction.
    ctx.tranCount = commit ? ctx.tranCount - 1 : 0;
    if (ctx.tranCount == 0) {
      catalog.endTransaction(ctx.session.sessionId);
      reply.tokens().envChangeTransaction(
          commit ? tds::kEnvCommitTransaction : tds::kEnvRollbackTransaction,
          ctx.transactionDescriptor);
    }
    return reply.finish();
  }

  // CREATE, ALTER and DROP DATABASE cannot run inside a transaction.
  for (const char* verb : {"CREATE", "ALTER", "DROP"}) {
    Cursor d = c;
    if (ctx.tranCount > 0 && d.keyword(verb) && d.keyword("DATABASE")) {
      reply.error(226, 16,
                  std::string(verb) +
                      " DATABASE statement not allowed within multi-statement "
                      "transaction.");
      return reply.finish();
    }
  }

  Cursor t = c;
  if (!t.keyword("CREATE") || !t.keyword("TABLE")) return std::nullopt;
  // [db.][schema.]name or db..name
  std::vector<std::string> parts;
  do {
    parts.push_back(t.name().value_or(""));
  } while (parts.size() < 3 && t.symbol('.'));
  if (parts.back().empty() || !columnList(t)) return reply.failSyntax(t);
  std::string database = ctx.database;
  if (parts.back()[0] == '#') {
    database = "tempdb";
  } else if (parts.size() == 3 && !parts[0].empty()) {
    auto canonical = catalog.canonicalName(parts[0]);
    if (!canonical) {
      reply.error(2702, 16, "Database '" + parts[0] + "' does not exist.");
      return reply.finish();
    }
    database = *canonical;
  }
  if (ctx.tranCount > 0) {
    catalog.recordWrite(ctx.session, database, std::chrono::system_clock::now());
  }
  return reply.finish();
}

}  // namespace standin
