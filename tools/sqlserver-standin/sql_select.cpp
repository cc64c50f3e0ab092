// SELECT in the subset: @@VERSION, and a column list (or *) from sysfiles or sys.databases
// with an optional WHERE column = value.
#include <variant>

#include "sql_statement.h"
#include "text.h"

namespace standin {
namespace {

using sql::Token;
using sql::TokenKind;

// The only value SELECT @@VERSION returns, sent in a 300-character nvarchar column;
// TokenWriter::row would cut anything longer to 300 characters.
constexpr std::string_view kVersion =
    "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tsqlserver-standin (TDS 7.4 on "
    "loopback for tests)\n";

// A whole result built before SELECT projects and filters it; each row holds one Value per column,
// in the order of columns.
struct Table {
  std::vector<tds::Column> columns;
  std::vector<std::vector<tds::Value>> rows;
};

// One row per file, data files first, with the types of SQL Server's sysfiles.
Table sysfiles(const Database& db, SysfilesText textForm) {
  using tds::ColumnType;
  // The scenario picks nchar or nvarchar for name and filename; with nchar, TokenWriter::row pads
  // each value with blanks to 128 or 260 characters.
  ColumnType text = textForm == SysfilesText::kNChar ? ColumnType::kNChar : ColumnType::kNVarChar;
  Table t;
  t.columns = {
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
  for (const DbFile& f : db.files) {
    // Every file gets status 0x2; a log file gets 0x42 and groupid 0, a data file groupid 1.
    std::int64_t status = 0x2 | (f.isLog ? 0x40 : 0);
    t.rows.push_back({static_cast<std::int64_t>(f.fileId),
                      static_cast<std::int64_t>(f.isLog ? 0 : 1), f.size, f.maxSize, f.growth,
                      status, std::int64_t{0}, utf8ToUtf16(f.name), utf8ToUtf16(f.path)});
  }
  return t;
}

// The columns of sys.databases that this server knows, one row per database in id order.
Table databases(const std::vector<Database>& all) {
  using tds::ColumnType;
  Table t;
  t.columns = {
      {u"name", ColumnType::kNVarChar, 128},
      {u"database_id", ColumnType::kInt, 0},
      {u"state_desc", ColumnType::kNVarChar, 60},
      {u"user_access_desc", ColumnType::kNVarChar, 60},
      {u"recovery_model_desc", ColumnType::kNVarChar, 60},
      {u"log_reuse_wait", ColumnType::kTinyInt, 0},
      {u"log_reuse_wait_desc", ColumnType::kNVarChar, 60},
  };
  for (const Database& db : all) {
    // state_desc is ONLINE for every database; the other descriptive columns come from the
    // catalog's enum values through the name helpers.
    t.rows.push_back({utf8ToUtf16(db.name), static_cast<std::int64_t>(db.id), u"ONLINE",
                      utf8ToUtf16(userAccessName(db.userAccess)),
                      utf8ToUtf16(recoveryName(db.recovery)),
                      static_cast<std::int64_t>(reuseWaitNumber(db.reuseWait)),
                      utf8ToUtf16(reuseWaitName(db.reuseWait))});
  }
  return t;
}

// Linear search that compares each column's name, converted to UTF-8, with ASCII case ignored; the
// first match wins, and nullopt makes the caller report error 207.
std::optional<std::size_t> columnIndex(const Table& t, std::string_view name) {
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    if (equalsNoCase(utf16ToUtf8(t.columns[i].name), name)) return i;
  }
  return std::nullopt;
}

// The literal of a WHERE: 'text', N'text' or digits.
std::optional<tds::Value> literal(Cursor& c) {
  // The alternative the Value holds records the literal's kind, which SELECT later checks against
  // the filtered column's type.
  if (auto s = c.string()) return tds::Value(utf8ToUtf16(*s));
  if (auto n = c.number()) return tds::Value(*n);
  return std::nullopt;
}

}  // namespace

StatementReply Statement::select() {
  const Token* t = c.peek();
  // Taken only when nothing follows @@VERSION, so SELECT @@VERSION AS v fails as a syntax error.
  if (t && t->kind == TokenKind::kVariable && equalsNoCase(t->text, "@@VERSION")) {
    c.advance();
    if (!c.atEnd()) return reply.failSyntax(c);
    std::vector<tds::Column> cols = {{u"", tds::ColumnType::kNVarChar, 300}};
    reply.tokens().colMetadata(cols);
    reply.tokens().row(cols, {utf8ToUtf16(kVersion)});
    reply.counted(tds::kCmdSelect, 1);
    return reply.finish();
  }
  // * or column [, column]...
  std::vector<std::string> wanted;
  // An empty wanted list means *; an explicit list cannot be empty, because a missing name fails
  // the statement.
  if (!c.symbol('*')) {
    do {
      auto column = c.name();
      if (!column) return reply.failSyntax(c);
      wanted.push_back(*column);
    } while (c.symbol(','));
  }
  if (!c.keyword("FROM")) return reply.failSyntax(c);
  // db.schema.name, db..name, schema.name or name
  std::vector<std::string> parts;
  std::string written;
  // A missing part is stored as "", so master..sysfiles gives {"master", "", "sysfiles"}, while
  // written keeps the spelling for error 208.
  for (;;) {
    auto part = c.name();
    parts.push_back(part.value_or(""));
    written += part.value_or("");
    if (!c.symbol('.')) break;
    written += '.';
  }
  // Four parts, or a trailing dot as in "dbo.", fail here; a dot that leads or sits in the middle
  // is kept as an empty part.
  if (parts.size() > 3 || parts.back().empty()) return reply.failSyntax(c);
  std::optional<std::string> whereColumn;
  std::optional<tds::Value> whereValue;
  if (c.keyword("WHERE")) {
    whereColumn = c.name();
    if (!whereColumn || !c.symbol('=') || !(whereValue = literal(c))) return reply.failSyntax(c);
  }
  if (!c.atEnd()) return reply.failSyntax(c);

  // master..sysfiles reads master with no schema; dbo.sysfiles reads the connection's current
  // database with schema dbo.
  const std::string dbName = parts.size() == 3 && !parts[0].empty() ? parts[0] : ctx.database;
  const std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : "";
  auto db = catalog.snapshot(dbName);
  std::optional<Table> table;
  // sysfiles needs the database to exist in the catalog; sys.databases needs schema sys and, when
  // a database is named, that it exists.
  if (db && equalsNoCase(parts.back(), "sysfiles") &&
      (schema.empty() || equalsNoCase(schema, "dbo") || equalsNoCase(schema, "sys"))) {
    table = sysfiles(*db, scenario.sysfilesText);
  } else if (equalsNoCase(parts.back(), "databases") && equalsNoCase(schema, "sys") &&
             (db || parts.size() < 3)) {
    // A server-wide view: any database's sys.databases shows every database.
    table = databases(catalog.all());
  }
  if (!table) {
    reply.error(208, 16, "Invalid object name '" + written + "'.");
    return reply.finish();
  }

  std::vector<std::size_t> picked;
  // * takes every column in table order.
  if (wanted.empty()) {
    for (std::size_t i = 0; i < table->columns.size(); ++i) picked.push_back(i);
  }
  // Names may repeat: SELECT name, name sends two columns holding the same value.
  for (const std::string& name : wanted) {
    auto i = columnIndex(*table, name);
    if (!i) {
      reply.error(207, 16, "Invalid column name '" + name + "'.");
      return reply.finish();
    }
    picked.push_back(*i);
  }
  std::optional<std::size_t> filter;
  if (whereColumn) {
    filter = columnIndex(*table, *whereColumn);
    if (!filter) {
      reply.error(207, 16, "Invalid column name '" + *whereColumn + "'.");
      return reply.finish();
    }
    const tds::ColumnType type = table->columns[*filter].type;
    const bool textColumn = type == tds::ColumnType::kNVarChar || type == tds::ColumnType::kNChar;
    // A text column needs a string literal and an integer column needs digits, so WHERE
    // database_id = 'x' gives error 245 before any row is sent.
    if (textColumn != std::holds_alternative<std::u16string>(*whereValue)) {
      reply.error(
          245, 16,
          "Conversion failed when comparing '" + *whereColumn + "' with a value of another type.");
      return reply.finish();
    }
  }

  std::vector<tds::Column> columns;
  columns.reserve(picked.size());
  for (std::size_t i : picked) columns.push_back(table->columns[i]);
  reply.tokens().colMetadata(columns);
  // The number of rows actually sent after filtering, reported through counted in the DONE token.
  std::uint64_t count = 0;
  for (const auto& row : table->rows) {
    if (filter) {
      const tds::Value& v = row[*filter];
      // Text compares with ASCII case ignored, so WHERE name = 'MASTER' matches master; integers
      // must be equal.
      const bool match = std::holds_alternative<std::u16string>(v)
                             ? equalsNoCase(utf16ToUtf8(std::get<std::u16string>(v)),
                                            utf16ToUtf8(std::get<std::u16string>(*whereValue)))
                             : std::get<std::int64_t>(v) == std::get<std::int64_t>(*whereValue);
      if (!match) continue;
    }
    std::vector<tds::Value> values;
    values.reserve(picked.size());
    for (std::size_t i : picked) values.push_back(row[i]);
    // The projected columns go with the values, so both lists have the same length as row
    // requires.
    reply.tokens().row(columns, values);
    ++count;
  }
  reply.counted(tds::kCmdSelect, count);
  return reply.finish();
}

}  // namespace standin
