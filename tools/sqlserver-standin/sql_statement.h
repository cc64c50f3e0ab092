// The parts shared by the statement kinds of the T-SQL subset: a cursor over a statement's
// tokens, the reply under construction, and the statements themselves (each in the file
// of its kind: sql_engine.cpp, sql_select.cpp, sql_database.cpp, sql_raise.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"
#include "scenario.h"
#include "sql_engine.h"
#include "sql_lexer.h"

namespace standin {

// A statement's tokens with a cursor; every parse step either matches or leaves the cursor.
class Cursor {
 public:
  explicit Cursor(const std::vector<sql::Token>& t) : t_(t) {}
  bool atEnd() const { return i_ >= t_.size(); }
  bool keyword(std::string_view word);
  bool symbol(char c);
  // A plain or quoted name.
  std::optional<std::string> name();
  // A 'string' or N'string'.
  std::optional<std::string> string();
  // Digits that fit a 32-bit signed integer.
  std::optional<std::int64_t> number();
  const sql::Token* peek() const { return atEnd() ? nullptr : &t_[i_]; }
  // The whole statement, for the parsers that compare its shape.
  const std::vector<sql::Token>& tokens() const { return t_; }
  void advance() { ++i_; }
  // The token where parsing gave up, for "Incorrect syntax near".
  std::string near() const;

 private:
  const std::vector<sql::Token>& t_;
  std::size_t i_ = 0;
};

// How far a failed statement's error reaches.
enum class ErrorReach {
  kStatement,   // the batch goes on
  kBatch,       // the rest of the batch does not run
  kConnection,  // the connection ends after the reply
};

// Builds one statement's reply.
class Reply {
 public:
  explicit Reply(const Engine& engine) : engine_(engine) {}

  tds::TokenWriter& tokens() { return w_; }
  // A message of class 10 or lower (INFO); it fails nothing.
  void info(int number, std::string_view text, int state = 1, int severity = 0);
  // SQL Server's rule for its own errors: class 17 and above end the batch, 20 and above
  // the connection.
  void error(int number, int severity, std::string_view text);
  // An error whose reach the statement decides (RAISERROR, THROW).
  void error(int number, int severity, std::string_view text, int state, ErrorReach reach);
  StatementReply failSyntax(const Cursor& c);
  void abortBatch() { r_.abortBatch = true; }
  void counted(std::uint16_t command, std::uint64_t rows);
  StatementReply finish();

 private:
  const Engine& engine_;
  tds::TokenWriter w_;
  StatementReply r_;
};

// The statement kinds of the subset; each gets the cursor just past its first keyword.
struct Statement {
  Catalog& catalog;
  const Scenario& scenario;
  ExecContext& ctx;
  Reply& reply;
  Cursor& c;

  StatementReply select();          // sql_select.cpp
  StatementReply use();             // sql_engine.cpp
  StatementReply dbccShrinkFile();  // sql_engine.cpp
  StatementReply createDatabase();  // sql_database.cpp
  StatementReply dropDatabase();    // sql_database.cpp
  StatementReply alterDatabase();   // sql_database.cpp
  StatementReply raiseError();      // sql_raise.cpp
  StatementReply throwError();      // sql_raise.cpp
  // Asked first: the queries that explain a log (their fixed shapes, @@SPID, what an old
  // server lacks; sql_diagnostics.cpp) and transactions (sql_transaction.cpp). nullopt
  // when the statement is none of these; the cursor is then where it was.
  std::optional<StatementReply> logAndTransactionStatement();
  std::optional<StatementReply> transactionStatement();  // sql_transaction.cpp
};

}  // namespace standin
