/*
 * Runs one statement: Engine::execute first tries the scenario's injected faults, then tokenizes
 * the text and sends it to a Statement handler chosen by the leading keyword. Cursor walks the
 * tokens and moves forward only on a match, so handlers can try alternatives one after another.
 * Reply collects the message and result tokens with the fields of the closing DONE, and turns each
 * error's severity into how far it reaches. Each handler ends with finish(), which hands the
 * result to the batch runner.
 */
#include "sql_engine.h"

#include <charconv>

#include "sql_statement.h"
#include "text.h"

namespace standin {

using sql::Token;
using sql::TokenKind;

bool Cursor::keyword(std::string_view word) {
  // Only unquoted words count, so a bracketed [SELECT] never matches a keyword, and the cursor
  // stays put on a miss.
  if (!atEnd() && t_[i_].kind == TokenKind::kWord && equalsNoCase(t_[i_].text, word)) {
    ++i_;
    return true;
  }
  return false;
}

bool Cursor::symbol(char c) {
  // The lexer makes every symbol one character long, so checking the first character is enough.
  if (!atEnd() && t_[i_].kind == TokenKind::kSymbol && t_[i_].text[0] == c) {
    ++i_;
    return true;
  }
  return false;
}

std::optional<std::string> Cursor::name() {
  if (!atEnd() && (t_[i_].kind == TokenKind::kWord || t_[i_].kind == TokenKind::kQuotedName)) {
    return t_[i_++].text;
  }
  return std::nullopt;
}

std::optional<std::string> Cursor::string() {
  if (!atEnd() && t_[i_].kind == TokenKind::kString) return t_[i_++].text;
  return std::nullopt;
}

std::optional<std::int64_t> Cursor::number() {
  if (atEnd() || t_[i_].kind != TokenKind::kNumber) return std::nullopt;
  const std::string& digits = t_[i_].text;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Overflow, trailing characters or a value over 2147483647 (for example 2147483648) give nullopt
  // without consuming the token, so a syntax error points at that number.
  if (ec != std::errc() || end != digits.data() + digits.size() || v > 0x7FFFFFFF) {
    return std::nullopt;
  }
  ++i_;
  return v;
}

std::string Cursor::near() const {
  if (t_.empty()) return "";
  // At the end this is the last token, so a bare "USE" gives an error near 'USE'; with no tokens
  // the text is empty.
  return atEnd() ? t_.back().text : t_[i_].text;
}

void Reply::info(int number, std::string_view text, int state, int severity) {
  w_.message(engine_.message(number, severity, text, state));
}

void Reply::error(int number, int severity, std::string_view text) {
  // Class 20 and above closes the connection, classes 17 to 19 end the batch, and 16 and below end
  // only the statement; a syntax error at 15 therefore lets the batch go on.
  const ErrorReach reach = severity >= 20  ? ErrorReach::kConnection
                           : severity > 16 ? ErrorReach::kBatch
                                           : ErrorReach::kStatement;
  error(number, severity, text, 1, reach);
}

void Reply::error(int number, int severity, std::string_view text, int state, ErrorReach reach) {
  w_.message(engine_.message(number, severity, text, state));
  // Only the first error fills the summary; later ones still send their messages and keep the
  // failed state.
  if (!r_.failed) r_.errorSummary = std::to_string(number) + ": " + std::string(text);
  r_.failed = true;
  r_.doneStatus = tds::kDoneError;
  if (reach != ErrorReach::kStatement) r_.abortBatch = true;
  if (reach == ErrorReach::kConnection) r_.closeConnection = true;
}

StatementReply Reply::failSyntax(const Cursor& c) {
  error(102, 15, "Incorrect syntax near '" + c.near() + "'.");
  return finish();
}

void Reply::counted(std::uint16_t command, std::uint64_t rows) {
  r_.doneStatus = tds::kDoneCount;
  r_.command = command;
  r_.rows = rows;
}

StatementReply Reply::finish() {
  // r_ is moved out, so finish is the last call made on a Reply.
  r_.tokens = w_.take();
  return std::move(r_);
}

Engine::Engine(Catalog& catalog, const Scenario& scenario, std::u16string serverName)
    : catalog_(catalog), scenario_(scenario), serverName_(std::move(serverName)) {}

tds::ServerMessage Engine::message(int number, int severity, std::string_view text,
                                   int state) const {
  tds::ServerMessage m;
  m.number = number;
  m.severity = static_cast<std::uint8_t>(severity);
  m.state = static_cast<std::uint8_t>(state);
  m.text = utf8ToUtf16(text);
  m.server = serverName_;
  return m;
}

StatementReply Statement::use() {
  auto name = c.name();
  if (!name || !c.atEnd()) return reply.failSyntax(c);
  auto canonical = catalog.canonicalName(*name);
  if (!canonical) {
    reply.error(911, 16,
                "Database '" + *name +
                    "' does not exist. Make sure that the name is entered "
                    "correctly.");
    // Error 911 is class 16 and would end only the statement, so the rest of the batch is stopped
    // here.
    reply.abortBatch();
    return reply.finish();
  }
  // The change carries the new and the old name, so it is built before ctx.database is
  // overwritten.
  reply.tokens().envChange(tds::kEnvDatabase, utf8ToUtf16(*canonical), utf8ToUtf16(ctx.database));
  reply.info(5701, "Changed database context to '" + *canonical + "'.", 2);
  ctx.database = *canonical;
  return reply.finish();
}

StatementReply Statement::dbccShrinkFile() {
  ShrinkRequest req;
  std::string target;
  bool ok = c.keyword("SHRINKFILE") && c.symbol('(');
  if (ok) {
    // A file is named by a string, a word or a bracketed name, or given by its number as a file
    // id; target keeps the text for the not-found message.
    const Token* t = c.peek();
    if (t && (t->kind == TokenKind::kString || t->kind == TokenKind::kWord ||
              t->kind == TokenKind::kQuotedName)) {
      req.fileName = target = t->text;
      c.advance();
    } else if (t && t->kind == TokenKind::kNumber) {
      target = t->text;
      const auto id = c.number();
      ok = id.has_value();
      if (ok) req.fileId = static_cast<int>(*id);
    } else {
      ok = false;
    }
  }
  bool optionSeen = false;
  while (ok && c.symbol(',')) {
    const Token* t = c.peek();
    // Only one target size is allowed, and it must come before TRUNCATEONLY or NOTRUNCATE; after
    // either of those nothing more is accepted, so (log, 10, TRUNCATEONLY) parses and (log,
    // TRUNCATEONLY, 10) is a syntax error.
    if (!optionSeen && !req.targetMb && t && t->kind == TokenKind::kNumber) {
      req.targetMb = c.number();
      ok = req.targetMb.has_value();
    } else if (!optionSeen && c.keyword("TRUNCATEONLY")) {
      req.truncateOnly = optionSeen = true;
    } else if (!optionSeen && c.keyword("NOTRUNCATE")) {
      optionSeen = true;
    } else {
      ok = false;
    }
  }
  ok = ok && c.symbol(')');
  bool quiet = false;
  // WITH must be followed by NO_INFOMSGS, and quiet records whether it was.
  if (ok && c.keyword("WITH")) ok = quiet = c.keyword("NO_INFOMSGS");
  if (!ok || !c.atEnd()) return reply.failSyntax(c);

  auto result = catalog.shrinkFile(ctx.database, req);
  // No result means no such file in the current database.
  if (!result) {
    reply.error(8985, 16,
                "Could not locate file '" + target + "' for database '" + ctx.database +
                    "' in sys.database_files. The file either does not exist, or was dropped.");
    return reply.finish();
  }
  if (result->logEndInUse && !quiet) {
    // Before the result set, where SQL Server puts it; NO_INFOMSGS silences it as any other
    // message of class 10.
    reply.info(9008,
               "Cannot shrink log file " + std::to_string(result->fileId) + " (" +
                   result->fileName +
                   ") because the logical log file located at the end of the file is in use.",
               1, 10);
  }
  std::vector<tds::Column> cols = {
      {u"DbId", tds::ColumnType::kInt, 0},        {u"FileId", tds::ColumnType::kInt, 0},
      {u"CurrentSize", tds::ColumnType::kInt, 0}, {u"MinimumSize", tds::ColumnType::kInt, 0},
      {u"UsedPages", tds::ColumnType::kInt, 0},   {u"EstimatedPages", tds::ColumnType::kInt, 0},
  };
  reply.tokens().colMetadata(cols);
  reply.tokens().row(cols,
                     {std::int64_t{result->dbId}, std::int64_t{result->fileId}, result->currentSize,
                      result->minimumSize, result->usedPages, result->estimatedPages});
  // The rows end with their own DONE, so the message below reaches the client as a result
  // of its own, as it does from SQL Server.
  reply.tokens().done(tds::kDoneCount | tds::kDoneMore, tds::kCmdSelect, 1);
  if (!quiet) {
    reply.info(2528,
               "DBCC execution completed. If DBCC printed error messages, contact your system "
               "administrator.");
  }
  return reply.finish();
}

StatementReply Engine::execute(std::string_view statement, ExecContext& ctx) {
  Reply reply(*this);
  for (const StatementFault& f : scenario_.faults.statementErrors) {
    // Injected statement errors match a case-insensitive substring of the raw text before it is
    // lexed, so even malformed text can be made to fail; the first matching fault wins.
    if (containsNoCase(statement, f.match)) {
      reply.error(f.number, f.severity, f.message);
      if (f.abortBatch) reply.abortBatch();
      return reply.finish();
    }
  }
  if (const auto& once = scenario_.faults.failOnceAfter; once && once->fails(statement)) {
    reply.error(50000, 16, "Injected error 50000.");
    return reply.finish();
  }

  sql::LexResult lex = sql::tokenize(statement);
  // An unclosed quote stops everything, and the message quotes the text after the opening quote.
  if (!lex.ok) {
    reply.error(105, 15,
                "Unclosed quotation mark after the character string '" + lex.unclosed + "'.");
    return reply.finish();
  }
  Cursor c(lex.tokens);
  Statement st{catalog_, scenario_, ctx, reply, c};
  // The diagnostic queries start with SELECT too, so they are tried before keyword dispatch;
  // nullopt falls through to it.
  if (auto r = st.logAndTransactionStatement()) return std::move(*r);
  if (c.keyword("SELECT")) return st.select();
  if (c.keyword("USE")) return st.use();
  if (c.keyword("CREATE")) return st.createDatabase();
  if (c.keyword("DROP")) return st.dropDatabase();
  if (c.keyword("ALTER")) return st.alterDatabase();
  if (c.keyword("DBCC")) return st.dbccShrinkFile();
  if (c.keyword("RAISERROR")) return st.raiseError();
  if (c.keyword("THROW")) return st.throwError();
  return reply.failSyntax(c);
}

}  // namespace standin
