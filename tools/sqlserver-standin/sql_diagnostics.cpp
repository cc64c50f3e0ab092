// The queries that explain why a log stays large, answered as SQL Server 2005 and later
// answer them: @@SPID, the oldest open transaction of a database (sys.dm_tran_* joined with
// sys.dm_exec_sessions) and its last backup (msdb.dbo.backupset). The two views are not
// modelled as tables: each query is recognised by its fixed shape (README.md gives them),
// the database name and the backup type being the only parts that may differ. On an old
// server every sys.* object is unknown (ERROR 208), as it is to SQL Server 2000.
#include <chrono>
#include <ctime>
#include <map>

#include "sql_statement.h"
#include "text.h"

namespace standin {
namespace {

using sql::Token;
using sql::TokenKind;
using Clock = std::chrono::system_clock;

constexpr std::string_view kOldestTransaction =
    "select top 1 s.session_id, s.login_name, s.host_name, s.program_name, "
    "convert(nvarchar(19), t.database_transaction_begin_time, 120) as begin_time, "
    "datediff(second, t.database_transaction_begin_time, getdate()) as age_seconds "
    "from sys.dm_tran_database_transactions t "
    "join sys.dm_tran_session_transactions st on st.transaction_id = t.transaction_id "
    "join sys.dm_exec_sessions s on s.session_id = st.session_id "
    "where t.database_id = db_id(N'{database}') and t.database_transaction_begin_time is not "
    "null order by t.database_transaction_begin_time";

constexpr std::string_view kLastBackup =
    "select convert(nvarchar(19), max(backup_finish_date), 120) as last_log_backup "
    "from msdb.dbo.backupset where database_name = N'{database}' and type = '{type}'";

bool isName(const Token& t) {
  return t.kind == TokenKind::kWord || t.kind == TokenKind::kQuotedName;
}

// True when `got` has the tokens of `shape`, words and names compared without regard to
// case; a string '{x}' in the shape matches any string, which lands in captured["x"].
bool matchesShape(const std::vector<Token>& got, std::string_view shape,
                  std::map<std::string, std::string>& captured) {
  const std::vector<Token> want = sql::tokenize(shape).tokens;
  if (got.size() != want.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Token& w = want[i];
    const Token& g = got[i];
    if (w.kind == TokenKind::kString && w.text.size() > 2 && w.text.front() == '{' &&
        w.text.back() == '}') {
      if (g.kind != TokenKind::kString) return false;
      captured[w.text.substr(1, w.text.size() - 2)] = g.text;
    } else if (isName(w)) {
      if (!isName(g) || !equalsNoCase(w.text, g.text)) return false;
    } else if (g.kind != w.kind || !equalsNoCase(g.text, w.text)) {
      return false;
    }
  }
  return true;
}

// The first [db.]sys.name the statement mentions, as written without brackets.
std::optional<std::string> sysObject(const std::vector<Token>& t) {
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (!isName(t[i]) || !equalsNoCase(t[i].text, "sys") || t[i + 1].text != "." ||
        !isName(t[i + 2])) {
      continue;
    }
    std::string written;
    if (i >= 2 && t[i - 1].text == "." && isName(t[i - 2])) written = t[i - 2].text + ".";
    written += "sys.";
    written += t[i + 2].text;
    return written;
  }
  return std::nullopt;
}

// convert(nvarchar(19), time, 120): "yyyy-mm-dd hh:mi:ss" in the server's local time.
std::u16string odbcCanonical(Clock::time_point when) {
  const std::time_t secs = Clock::to_time_t(when);
  std::tm local{};
  localtime_r(&secs, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return utf8ToUtf16(buf);
}

// datediff(second, from, to) counts the second boundaries crossed.
std::int64_t secondsBetween(Clock::time_point from, Clock::time_point to) {
  using std::chrono::floor;
  using std::chrono::seconds;
  return (floor<seconds>(to) - floor<seconds>(from)).count();
}

// SELECT @@SPID [[AS] name]: the column's name (empty without one); nullopt for any
// other statement.
std::optional<std::string> spidAlias(const std::vector<Token>& t) {
  if (t.size() < 2 || t.size() > 4 || !isName(t[0]) || !equalsNoCase(t[0].text, "SELECT") ||
      t[1].kind != TokenKind::kVariable || !equalsNoCase(t[1].text, "@@SPID")) {
    return std::nullopt;
  }
  if (t.size() == 2) return std::string();
  const bool as = t.size() == 4;
  if (as && !(t[2].kind == TokenKind::kWord && equalsNoCase(t[2].text, "AS"))) return std::nullopt;
  const Token& name = t.back();
  if (!isName(name)) return std::nullopt;
  return name.text;
}

}  // namespace

std::optional<StatementReply> Statement::logAndTransactionStatement() {
  using tds::ColumnType;
  const std::vector<Token>& tokens = c.tokens();
  if (scenario.oldServer) {
    if (auto name = sysObject(tokens)) {
      reply.error(208, 16, "Invalid object name '" + *name + "'.");
      return reply.finish();
    }
  }
  std::optional<std::string> spidColumn = spidAlias(tokens);
  if (spidColumn) {
    std::vector<tds::Column> cols = {{utf8ToUtf16(*spidColumn), ColumnType::kSmallInt, 0}};
    reply.tokens().colMetadata(cols);
    reply.tokens().row(cols, {std::int64_t{ctx.session.sessionId}});
    reply.counted(tds::kCmdSelect, 1);
    return reply.finish();
  }

  std::map<std::string, std::string> captured;
  if (matchesShape(tokens, kOldestTransaction, captured)) {
    const Clock::time_point now = Clock::now();
    std::vector<tds::Column> cols = {
        {u"session_id", ColumnType::kSmallInt, 0},
        {u"login_name", ColumnType::kNVarChar, 128},
        {u"host_name", ColumnType::kNVarChar, 128, true},
        {u"program_name", ColumnType::kNVarChar, 128, true},
        {u"begin_time", ColumnType::kNVarChar, 19, true},
        {u"age_seconds", ColumnType::kInt, 0, true},
    };
    reply.tokens().colMetadata(cols);
    std::uint64_t rows = 0;
    if (auto t = catalog.oldestTransaction(captured["database"], now)) {
      reply.tokens().row(cols, {std::int64_t{t->session.sessionId}, utf8ToUtf16(t->session.login),
                                utf8ToUtf16(t->session.host), utf8ToUtf16(t->session.program),
                                odbcCanonical(t->begin), secondsBetween(t->begin, now)});
      rows = 1;
    }
    reply.counted(tds::kCmdSelect, rows);
    return reply.finish();
  }
  if (matchesShape(tokens, kLastBackup, captured) && captured["type"].size() == 1) {
    std::vector<tds::Column> cols = {{u"last_log_backup", ColumnType::kNVarChar, 19, true}};
    reply.tokens().colMetadata(cols);
    auto last = catalog.lastBackup(captured["database"], upper(captured["type"])[0]);
    // An aggregate over no rows is still one row: NULL.
    reply.tokens().row(cols,
                       {last ? tds::Value(utf8ToUtf16(*last)) : tds::Value(std::monostate{})});
    reply.counted(tds::kCmdSelect, 1);
    return reply.finish();
  }
  return transactionStatement();
}

}  // namespace standin
