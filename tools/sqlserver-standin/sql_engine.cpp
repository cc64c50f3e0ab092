#include "sql_engine.h"

#include <charconv>
#include <optional>
#include <vector>

#include "sql_lexer.h"
#include "text.h"

namespace standin {
namespace {

using sql::Token;
using sql::TokenKind;

constexpr std::string_view kVersion =
    "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tsqlserver-standin (TDS 7.4 on "
    "loopback for tests)\n";

// A statement's tokens with a cursor; every parse step either matches or leaves the cursor.
class Cursor {
 public:
  explicit Cursor(const std::vector<Token>& t) : t_(t) {}
  bool atEnd() const { return i_ >= t_.size(); }
  bool keyword(std::string_view word) {
    if (!atEnd() && t_[i_].kind == TokenKind::kWord && equalsNoCase(t_[i_].text, word)) {
      ++i_;
      return true;
    }
    return false;
  }
  bool symbol(char c) {
    if (!atEnd() && t_[i_].kind == TokenKind::kSymbol && t_[i_].text[0] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  std::optional<std::string> name() {
    if (!atEnd() && (t_[i_].kind == TokenKind::kWord || t_[i_].kind == TokenKind::kQuotedName)) {
      return t_[i_++].text;
    }
    return std::nullopt;
  }
  const Token* peek() const { return atEnd() ? nullptr : &t_[i_]; }
  void advance() { ++i_; }
  // The token where parsing gave up, for "Incorrect syntax near".
  std::string near() const {
    if (t_.empty()) return "";
    return atEnd() ? t_.back().text : t_[i_].text;
  }

 private:
  const std::vector<Token>& t_;
  std::size_t i_ = 0;
};

std::optional<std::int64_t> toInt(const std::string& digits) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size() || v > 0x7FFFFFFF) {
    return std::nullopt;
  }
  return v;
}

}  // namespace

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

namespace {

// Builds one statement's reply.
class Reply {
 public:
  explicit Reply(const Engine& engine) : engine_(engine) {}

  tds::TokenWriter& tokens() { return w_; }
  void info(int number, std::string_view text, int state = 1) {
    w_.message(engine_.message(number, 0, text, state));
  }
  void error(int number, int severity, std::string_view text) {
    w_.message(engine_.message(number, severity, text));
    if (!r_.failed) r_.errorSummary = std::to_string(number) + ": " + std::string(text);
    r_.failed = true;
    r_.doneStatus = tds::kDoneError;
    if (severity > 16) r_.abortBatch = true;
    if (severity >= 20) r_.closeConnection = true;
  }
  StatementReply failSyntax(const Cursor& c) {
    error(102, 15, "Incorrect syntax near '" + c.near() + "'.");
    return finish();
  }
  void abortBatch() { r_.abortBatch = true; }
  void counted(std::uint16_t command, std::uint64_t rows) {
    r_.doneStatus = tds::kDoneCount;
    r_.command = command;
    r_.rows = rows;
  }
  StatementReply finish() {
    r_.tokens = w_.take();
    return std::move(r_);
  }

 private:
  const Engine& engine_;
  tds::TokenWriter w_;
  StatementReply r_;
};

void selectVersion(Reply& reply) {
  std::vector<tds::Column> cols = {{u"", tds::ColumnType::kNVarChar, 300}};
  reply.tokens().colMetadata(cols);
  reply.tokens().row(cols, {utf8ToUtf16(kVersion)});
  reply.counted(tds::kCmdSelect, 1);
}

void selectSysfiles(Reply& reply, const Database& db, SysfilesText textForm) {
  using tds::ColumnType;
  ColumnType text = textForm == SysfilesText::kNChar ? ColumnType::kNChar : ColumnType::kNVarChar;
  std::vector<tds::Column> cols = {
      {u"fileid", ColumnType::kSmallInt, 0},
      {u"groupid", ColumnType::kSmallInt, 0},
      {u"size", ColumnType::kInt, 0},
      {u"maxsize", ColumnType::kInt, 0},
      {u"growth", ColumnType::kInt, 0},
      {u"status", ColumnType::kInt, 0},
      {u"perf", ColumnType::kInt, 0},
      {u"name", text, 128},
      {u"filename", text, 260},
  };
  reply.tokens().colMetadata(cols);
  for (const DbFile& f : db.files) {
    std::int64_t status = 0x2 | (f.isLog ? 0x40 : 0);
    reply.tokens().row(
        cols,
        {static_cast<std::int64_t>(f.fileId), static_cast<std::int64_t>(f.isLog ? 0 : 1), f.size,
         f.maxSize, f.growth, status, std::int64_t{0}, utf8ToUtf16(f.name), utf8ToUtf16(f.path)});
  }
  reply.counted(tds::kCmdSelect, db.files.size());
}

// The statement kinds of the subset; each gets the cursor just past its first keyword.
struct Statement {
  Catalog& catalog;
  const Scenario& scenario;
  ExecContext& ctx;
  Reply& reply;
  Cursor& c;

  StatementReply select();
  StatementReply use();
  StatementReply alterDatabase();
  StatementReply dbccShrinkFile();
};

StatementReply Statement::select() {
  const Token* t = c.peek();
  if (t && t->kind == TokenKind::kVariable && equalsNoCase(t->text, "@@VERSION")) {
    c.advance();
    if (!c.atEnd()) return reply.failSyntax(c);
    selectVersion(reply);
    return reply.finish();
  }
  if (!c.symbol('*') || !c.keyword("FROM")) return reply.failSyntax(c);
  // db.schema.name, db..name, schema.name or name
  std::vector<std::string> parts;
  std::string written;
  for (;;) {
    auto part = c.name();
    parts.push_back(part.value_or(""));
    written += part.value_or("");
    if (!c.symbol('.')) break;
    written += '.';
  }
  if (!c.atEnd() || parts.size() > 3 || parts.back().empty()) return reply.failSyntax(c);
  std::string dbName = parts.size() == 3 && !parts[0].empty() ? parts[0] : ctx.database;
  std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : "";
  auto db = catalog.snapshot(dbName);
  bool knownSchema = schema.empty() || equalsNoCase(schema, "dbo") || equalsNoCase(schema, "sys");
  if (!db || !knownSchema || !equalsNoCase(parts.back(), "sysfiles")) {
    reply.error(208, 16, "Invalid object name '" + written + "'.");
    return reply.finish();
  }
  selectSysfiles(reply, *db, scenario.sysfilesText);
  return reply.finish();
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
    reply.abortBatch();
    return reply.finish();
  }
  reply.tokens().envChange(tds::kEnvDatabase, utf8ToUtf16(*canonical), utf8ToUtf16(ctx.database));
  reply.info(5701, "Changed database context to '" + *canonical + "'.", 2);
  ctx.database = *canonical;
  return reply.finish();
}

StatementReply Statement::alterDatabase() {
  std::optional<std::string> name;
  std::optional<Recovery> model;
  if (c.keyword("DATABASE") && (name = c.name()) && c.keyword("SET") && c.keyword("RECOVERY")) {
    if (auto word = c.name()) model = parseRecovery(*word);
  }
  if (model && c.keyword("WITH")) {
    if (!c.keyword("NO_WAIT") && !(c.keyword("ROLLBACK") && c.keyword("IMMEDIATE"))) {
      model.reset();
    }
  }
  if (!model || !c.atEnd()) return reply.failSyntax(c);
  auto canonical = catalog.canonicalName(*name);
  if (!canonical) {
    reply.error(5011, 14,
                "User does not have permission to alter database '" + *name +
                    "', the database does not exist, or the database is not in a state that "
                    "allows access checks.");
  } else if (scenario.faults.availabilityGroup) {
    reply.error(1468, 16,
                "The operation cannot be performed on database \"" + *canonical +
                    "\" because it is involved in a database mirroring session or an "
                    "availability group. Some configurations are not allowed on a database "
                    "that is participating in database mirroring or in an availability group.");
  } else {
    catalog.setRecovery(*canonical, *model);
    return reply.finish();
  }
  reply.error(5069, 16, "ALTER DATABASE statement failed.");
  return reply.finish();
}

StatementReply Statement::dbccShrinkFile() {
  ShrinkRequest req;
  std::string target;
  bool ok = c.keyword("SHRINKFILE") && c.symbol('(');
  if (ok) {
    const Token* t = c.peek();
    if (t && (t->kind == TokenKind::kString || t->kind == TokenKind::kWord ||
              t->kind == TokenKind::kQuotedName)) {
      req.fileName = target = t->text;
    } else if (t && t->kind == TokenKind::kNumber && toInt(t->text)) {
      req.fileId = static_cast<int>(*toInt(t->text));
      target = t->text;
    } else {
      ok = false;
    }
    if (ok) c.advance();
  }
  bool optionSeen = false;
  while (ok && c.symbol(',')) {
    const Token* t = c.peek();
    if (!optionSeen && !req.targetMb && t && t->kind == TokenKind::kNumber && toInt(t->text)) {
      req.targetMb = toInt(t->text);
      c.advance();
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
  if (ok && c.keyword("WITH")) ok = quiet = c.keyword("NO_INFOMSGS");
  if (!ok || !c.atEnd()) return reply.failSyntax(c);

  auto result = catalog.shrinkFile(ctx.database, req);
  if (!result) {
    reply.error(8985, 16,
                "Could not locate file '" + target + "' for database '" + ctx.database +
                    "' in sys.database_files. The file either does not exist, or was dropped.");
    return reply.finish();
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

}  // namespace

StatementReply Engine::execute(std::string_view statement, ExecContext& ctx) {
  Reply reply(*this);
  for (const StatementFault& f : scenario_.faults.statementErrors) {
    if (containsNoCase(statement, f.match)) {
      reply.error(f.number, f.severity, f.message);
      if (f.abortBatch) reply.abortBatch();
      return reply.finish();
    }
  }

  sql::LexResult lex = sql::tokenize(statement);
  if (!lex.ok) {
    reply.error(105, 15,
                "Unclosed quotation mark after the character string '" + lex.unclosed + "'.");
    return reply.finish();
  }
  Cursor c(lex.tokens);
  Statement st{catalog_, scenario_, ctx, reply, c};
  if (c.keyword("SELECT")) return st.select();
  if (c.keyword("USE")) return st.use();
  if (c.keyword("ALTER")) return st.alterDatabase();
  if (c.keyword("DBCC")) return st.dbccShrinkFile();
  return reply.failSyntax(c);
}

}  // namespace standin
