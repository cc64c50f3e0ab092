// Splitting a T-SQL batch into statements and statements into tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin::sql {

enum class TokenKind {
  kWord,        // keyword or plain identifier, as written
  kQuotedName,  // [name] or "name", without the delimiters
  kString,      // 'text' or N'text', without quotes, '' undone
  kNumber,      // digits
  kVariable,    // @name or @@name
  kSymbol,      // any other single character
};

struct Token {
  TokenKind kind;
  std::string text;
};

// Statements separated by ';' outside strings, quoted names and comments; each trimmed,
// empty ones dropped.
std::vector<std::string> splitStatements(std::string_view batch);

struct LexResult {
  std::vector<Token> tokens;
  bool ok = true;
  std::string unclosed;  // when !ok: the text from the unterminated quote on
};

// Comments are skipped. Keywords are not recognised here: the statement parser compares
// words without regard to case.
LexResult tokenize(std::string_view statement);

}  // namespace standin::sql
