// Reading fields of the event log's one-line JSON objects. A small scanner, enough for the
// stand-in's output: it walks the top level of an object and skips nested values whole.
#include <cstdlib>
#include <optional>

#include "standin.h"

namespace testsupport {
namespace {

// Advances i past spaces, tabs, CR and LF, leaving it on the next other character or at s.size().
void skipSpace(const std::string& s, std::size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
}

// Encodes a code point of at most 0xFFFF as one, two or three UTF-8 bytes; for example 0xE9
// becomes 0xC3 0xA9.
void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads a string starting at the opening quote; i ends past the closing quote.
std::optional<std::string> readString(const std::string& s, std::size_t& i) {
  if (i >= s.size() || s[i] != '"') return std::nullopt;
  std::string out;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character has nothing to escape, so the string is rejected.
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        // Needs four hex digits after 'u'; i is left on the last digit, and the loop's ++i moves
        // past it.
        if (i + 4 >= s.size()) return std::nullopt;
        appendUtf8(out,
                   static_cast<unsigned>(std::strtoul(s.substr(i + 1, 4).c_str(), nullptr, 16)));
        i += 4;
        break;
      }
      // Any other escaped character, such as a quote, a backslash or a slash, is kept as itself.
      default:
        out += s[i];
    }
  }
  // Reached when the closing quote never comes.
  return std::nullopt;
}

// Skips one value of any kind; false when malformed.
bool skipValue(const std::string& s, std::size_t& i) {
  skipSpace(s, i);
  if (i >= s.size()) return false;
  if (s[i] == '"') return readString(s, i).has_value();
  if (s[i] == '{' || s[i] == '[') {
    // One counter serves both bracket kinds, and the strings inside are read whole, so a '}'
    // inside text is never counted; in [1,{"b":2}] the count goes 1, 2, 1, 0 and i ends past ']'.
    int depth = 0;
    while (i < s.size()) {
      char c = s[i];
      if (c == '"') {
        if (!readString(s, i)) return false;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') {
        if (--depth == 0) {
          ++i;
          return true;
        }
      }
      ++i;
    }
    return false;
  }
  std::size_t start = i;
  while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ') ++i;
  return i > start;
}

}  // namespace

std::string jsonField(const std::string& json, const std::string& key) {
  std::size_t i = 0;
  skipSpace(json, i);
  if (i >= json.size() || json[i] != '{') return "";
  ++i;
  for (;;) {
    skipSpace(json, i);
    auto k = readString(json, i);
    if (!k) return "";
    skipSpace(json, i);
    if (i >= json.size() || json[i] != ':') return "";
    ++i;
    skipSpace(json, i);
    std::size_t start = i;
    // The first occurrence of a key wins, and later duplicates are never reached.
    if (*k == key) {
      // String values are returned decoded; any other value is returned as its raw text, from
      // start to where skipValue stopped.
      if (i < json.size() && json[i] == '"') return readString(json, i).value_or("");
      return skipValue(json, i) ? json.substr(start, i - start) : "";
    }
    if (!skipValue(json, i)) return "";
    skipSpace(json, i);
    // A '}' here ends the object without the key being found, so the result is empty, just as for
    // malformed input.
    if (i >= json.size() || json[i] != ',') return "";
    ++i;
  }
}

std::string jsonPath(const std::string& json, const std::vector<std::string>& path) {
  std::string current = json;
  // Once a key is missing, current becomes empty, and each later jsonField on empty text also
  // returns empty, so the whole path gives "".
  for (const std::string& key : path) current = jsonField(current, key);
  return current;
}

long long jsonInt(const std::string& json, const std::vector<std::string>& path,
                  long long fallback) {
  std::string text = jsonPath(json, path);
  if (text.empty()) return fallback;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be consumed: "1408" gives 1408, while "12ms" or "true" give the fallback.
  return *end == '\0' ? v : fallback;
}

}  // namespace testsupport
