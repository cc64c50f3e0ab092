// CREATE DATABASE, DROP DATABASE and ALTER DATABASE (recovery model, user access, file size).
#include "sql_statement.h"
#include "text.h"

namespace standin {
namespace {

// The largest page count accepted; a larger size is reported as over MAXSIZE without asking the
// catalog.
constexpr std::int64_t kMaxPages = 0x7FFFFFFF;

// Adds 5069 after the specific error already in the reply, so the client gets two messages while
// errorSummary keeps the first.
StatementReply alterFailed(Reply& reply) {
  reply.error(5069, 16, "ALTER DATABASE statement failed.");
  return reply.finish();
}

std::optional<std::string> nameOrString(Cursor& c) {
  if (auto s = c.string()) return s;
  return c.name();
}

// SIZE = n [KB | MB | GB | TB], MB when no unit is written; in 8 KB pages, rounded up.
std::optional<std::int64_t> sizeInPages(Cursor& c) {
  auto n = c.number();
  if (!n) return std::nullopt;
  // KB rounds up to whole 8 KB pages, so 9 KB gives (9 + 7) / 8 = 2. A MB is 128 pages and 2 GB
  // gives 262144. Cursor::number caps n at 0x7FFFFFFF, so even the TB product fits in 64 bits.
  if (c.keyword("KB")) return (*n + 7) / 8;
  if (c.keyword("GB")) return *n * 128 * 1024;
  if (c.keyword("TB")) return *n * 128 * 1024 * 1024;
  // The unit is optional and MB is the default, so whether this keyword matched does not matter.
  c.keyword("MB");
  return *n * 128;
}

// MODIFY FILE (NAME = file, SIZE = size): the cursor stands after MODIFY.
StatementReply modifyFile(Statement& st, const std::string& database) {
  Cursor& c = st.c;
  Reply& reply = st.reply;
  std::optional<std::string> file;
  std::optional<std::int64_t> pages;
  if (!c.keyword("FILE") || !c.symbol('(')) return reply.failSyntax(c);
  // NAME and SIZE may come in either order, and a repeat replaces the earlier value. Both must be
  // present once the parenthesis closes.
  do {
    if (c.keyword("NAME") && c.symbol('=')) {
      file = nameOrString(c);
      if (!file) return reply.failSyntax(c);
    } else if (c.keyword("SIZE") && c.symbol('=')) {
      pages = sizeInPages(c);
      if (!pages) return reply.failSyntax(c);
    } else {
      return reply.failSyntax(c);
    }
  } while (c.symbol(','));
  if (!c.symbol(')') || !c.atEnd() || !file || !pages) return reply.failSyntax(c);

  const ResizeOutcome outcome = *pages > kMaxPages ? ResizeOutcome::kOverMaxSize
                                                   : st.catalog.growFile(database, *file, *pages);
  switch (outcome) {
    case ResizeOutcome::kResized:
      return reply.finish();
    case ResizeOutcome::kUnknownDatabase:
      reply.error(5011, 14,
                  "User does not have permission to alter database '" + database +
                      "', the database does not exist, or the database is not in a state that "
                      "allows access checks.");
      break;
    case ResizeOutcome::kUnknownFile:
      reply.error(5041, 16, "MODIFY FILE failed. File '" + *file + "' does not exist.");
      break;
    case ResizeOutcome::kNotLarger:
      reply.error(5039, 16,
                  "MODIFY FILE failed. Specified size is less than or equal to current size.");
      break;
    case ResizeOutcome::kOverMaxSize:
      reply.error(5040, 16, "MODIFY FILE failed. Size is greater than MAXSIZE.");
      break;
  }
  // Every failing outcome ends with the general 5069 after its own error.
  return alterFailed(reply);
}

}  // namespace

StatementReply Statement::createDatabase() {
  std::optional<std::string> name;
  // name is assigned inside the condition, so it is set whenever the syntax check passes.
  if (!c.keyword("DATABASE") || !(name = c.name()) || !c.atEnd()) return reply.failSyntax(c);
  // A false result means the name is taken. Error 1801 is class 16, so only this statement fails.
  if (!catalog.createDatabase(newDatabase(*name))) {
    reply.error(1801, 16,
                "Database '" + *name + "' already exists. Choose a different database name.");
  }
  return reply.finish();
}

StatementReply Statement::dropDatabase() {
  std::optional<std::string> name;
  if (!c.keyword("DATABASE")) return reply.failSyntax(c);
  // IF EXISTS silences only the unknown-database error; dropping a system database still fails.
  const bool ifExists = c.keyword("IF") && c.keyword("EXISTS");
  if (!(name = c.name()) || !c.atEnd()) return reply.failSyntax(c);
  // The name as written is mapped to its catalog form before it is compared, so the connection's
  // current database cannot be dropped under another spelling.
  if (auto canonical = catalog.canonicalName(*name); canonical && *canonical == ctx.database) {
    reply.error(3702, 16,
                "Cannot drop database \"" + *canonical + "\" because it is currently in use.");
    return reply.finish();
  }
  switch (catalog.dropDatabase(*name)) {
    case DropOutcome::kDropped:
      break;
    case DropOutcome::kUnknown:
      if (!ifExists) {
        reply.error(3701, 11,
                    "Cannot drop the database '" + *name +
                        "', because it does not exist or you do not have permission.");
      }
      break;
    case DropOutcome::kSystem:
      reply.error(3708, 16,
                  "Cannot drop the database '" + *name + "' because it is a system database.");
      break;
  }
  return reply.finish();
}

// ALTER DATABASE db SET RECOVERY model | SET SINGLE_USER | MULTI_USER | RESTRICTED_USER,
// optionally WITH NO_WAIT or WITH ROLLBACK IMMEDIATE; or ALTER DATABASE db MODIFY FILE.
StatementReply Statement::alterDatabase() {
  std::optional<std::string> name;
  if (!c.keyword("DATABASE") || !(name = c.name())) return reply.failSyntax(c);
  if (c.keyword("MODIFY")) return modifyFile(*this, *name);
  std::optional<Recovery> model;
  std::optional<UserAccess> access;
  if (!c.keyword("SET")) return reply.failSyntax(c);
  if (c.keyword("RECOVERY")) {
    // An unknown recovery word leaves model empty, which becomes a syntax error below.
    if (auto word = c.name()) model = parseRecovery(*word);
  } else if (c.keyword("SINGLE_USER")) {
    access = UserAccess::kSingle;
  } else if (c.keyword("MULTI_USER")) {
    access = UserAccess::kMulti;
  } else if (c.keyword("RESTRICTED_USER")) {
    access = UserAccess::kRestricted;
  }
  if ((model || access) && c.keyword("WITH")) {
    // WITH followed by anything but NO_WAIT or ROLLBACK IMMEDIATE clears both settings, so the
    // check below reports a syntax error. The accepted options change nothing.
    if (!c.keyword("NO_WAIT") && !(c.keyword("ROLLBACK") && c.keyword("IMMEDIATE"))) {
      model.reset();
      access.reset();
    }
  }
  if (!(model || access) || !c.atEnd()) return reply.failSyntax(c);
  auto canonical = catalog.canonicalName(*name);
  if (!canonical) {
    reply.error(5011, 14,
                "User does not have permission to alter database '" + *name +
                    "', the database does not exist, or the database is not in a state that "
                    "allows access checks.");
  } else if (model && scenario.faults.availabilityGroup) {
    reply.error(1468, 16,
                "The operation cannot be performed on database \"" + *canonical +
                    "\" because it is involved in a database mirroring session or an "
                    "availability group. Some configurations are not allowed on a database "
                    "that is participating in database mirroring or in an availability group.");
  } else {
    if (model) catalog.setRecovery(*canonical, *model);
    if (access) catalog.setUserAccess(*canonical, *access);
    return reply.finish();
  }
  return alterFailed(reply);
}

}  // namespace standin
