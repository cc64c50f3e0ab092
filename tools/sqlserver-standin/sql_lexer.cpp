/*
 * Splits a batch into statements at semicolons outside quotes and comments, and turns one
 * statement into tokens: words, @ variables, digit runs, strings, quoted names and
 * single-character symbols. Whitespace and comments are dropped. Both passes use skipQuoted and
 * skipComment, so they agree on where quotes and comments end.
 */
#include "sql_lexer.h"

namespace standin::sql {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) {
  // Bytes 0x80 and above count as word characters, so UTF-8 letters stay inside one identifier.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '#' ||
         c == '$' || c == '@' || static_cast<unsigned char>(c) >= 0x80;
}

// Index just past a quoted run that starts at i with `open` and ends with `close`, a
// doubled `close` standing for itself; npos when it never closes.
std::size_t skipQuoted(std::string_view s, std::size_t i, char close, std::string* text) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == close) {
      // A doubled closer stands for one, so 'it''s' gives it's and [a]]b] gives a]b.
      if (i + 1 < s.size() && s[i + 1] == close) {
        if (text) *text += close;
        ++i;
        continue;
      }
      return i + 1;
    }
    if (text) *text += s[i];
  }
  return std::string_view::npos;
}

// Index past a comment starting at i, or i when there is none.
std::size_t skipComment(std::string_view s, std::size_t i) {
  if (s.compare(i, 2, "--") == 0) {
    std::size_t end = s.find('\n', i);
    // A line comment ends after its newline, and an unclosed block comment runs to the end of the
    // text.
    return end == std::string_view::npos ? s.size() : end + 1;
  }
  if (s.compare(i, 2, "/*") == 0) {
    std::size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
  }
  return i;
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

std::vector<std::string> splitStatements(std::string_view batch) {
  std::vector<std::string> out;
  std::size_t start = 0, i = 0;
  auto cut = [&](std::size_t end) {
    std::string stmt = trim(batch.substr(start, end - start));
    if (!stmt.empty()) out.push_back(std::move(stmt));
  };
  while (i < batch.size()) {
    char c = batch[i];
    std::size_t next = i + 1;
    if (c == '\'' || c == '"' || c == '[') {
      next = skipQuoted(batch, i, c == '[' ? ']' : c, nullptr);
      // From an unclosed quote on, the rest of the batch stays in the final statement, which the
      // closing cut emits.
      if (next == std::string_view::npos) break;  // the rest is one (broken) statement
    } else if (std::size_t past = skipComment(batch, i); past != i) {
      next = past;
    } else if (c == ';') {
      cut(i);
      start = i + 1;
    }
    i = next;
  }
  cut(batch.size());
  return out;
}

LexResult tokenize(std::string_view s) {
  LexResult r;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (isSpace(c)) {
      ++i;
      continue;
    }
    if (std::size_t past = skipComment(s, i); past != i) {
      i = past;
      continue;
    }
    // N immediately followed by a quote starts a national string; the N is dropped and the token
    // is an ordinary string.
    bool national = (c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'';
    if (c == '\'' || c == '"' || c == '[' || national) {
      std::size_t open = national ? i + 1 : i;
      char close = s[open] == '[' ? ']' : s[open];
      // Only single quotes make a string; double quotes and brackets make quoted names.
      Token t{s[open] == '\'' ? TokenKind::kString : TokenKind::kQuotedName, ""};
      std::size_t next = skipQuoted(s, open, close, &t.text);
      if (next == std::string_view::npos) {
        r.ok = false;
        // The unclosed text is everything after the opening quote, for error 105.
        r.unclosed = std::string(s.substr(open + 1));
        return r;
      }
      r.tokens.push_back(std::move(t));
      i = next;
    } else if (isDigit(c)) {
      std::size_t b = i;
      while (i < s.size() && isDigit(s[i])) ++i;
      r.tokens.push_back({TokenKind::kNumber, std::string(s.substr(b, i - b))});
    } else if (isWordChar(c)) {
      std::size_t b = i;
      while (i < s.size() && isWordChar(s[i])) ++i;
      std::string w(s.substr(b, i - b));
      // A word starting with @ is a variable, and @@SPID stays a single token because @ is a word
      // character.
      r.tokens.push_back({w[0] == '@' ? TokenKind::kVariable : TokenKind::kWord, std::move(w)});
    } else {
      r.tokens.push_back({TokenKind::kSymbol, std::string(1, c)});
      ++i;
    }
  }
  return r;
}

}  // namespace standin::sql
