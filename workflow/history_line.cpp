// One history record as one JSON line, and back. The keys come in a fixed
// order and the text stays as it is (UTF-8, Chinese included), so a person
// reads the line with `tail` or Notepad and a program reads it with any JSON
// reader.
#include <cstdio>
#include <functional>
#include <limits>

#include "workflow/history.h"

namespace {

// ---- writing

// JSON's two-character escapes: the character, then the letter after the "\\".
constexpr std::string_view kEscapedChars = "\"\\/\b\f\n\r\t";
// Paired by position with kEscapedChars: the letter at index k stands for the character at index k
// there, so 'n' (index 5) means the line feed (index 5).
constexpr std::string_view kEscapeLetters = "\"\\/bfnrt";

void appendQuoted(std::string& out, TextView value) {
  out.push_back('"');
  // Passwords are blanked before the text is encoded, so every quoted value in a line has passed
  // through withoutPasswords.
  for (const char c : text::toUtf8(history::withoutPasswords(value))) {
    const auto b = static_cast<unsigned char>(c);
    // '/' is written as it stands, although the reader also takes "\/"; the other seven characters
    // of the table get their two-character escape.
    const std::size_t escape = c == '/' ? std::string_view::npos : kEscapedChars.find(c);
    if (escape != std::string_view::npos) {
      out.push_back('\\');
      out.push_back(kEscapeLetters[escape]);
    } else if (b < 0x20 || b == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void appendKey(std::string& out, const char* key) {
  // A size above 1 means a member already follows the opening brace, so a comma goes first; this
  // holds only when out started as exactly "{".
  if (out.size() > 1) out.push_back(',');
  out.push_back('"');
  out += key;
  out += "\":";
}

void appendText(std::string& out, const char* key, TextView value) {
  appendKey(out, key);
  appendQuoted(out, value);
}

void appendInteger(std::string& out, const char* key, int64_t value) {
  appendKey(out, key);
  // Integers are written bare, without quotes.
  out += text::toUtf8(text::decimal(value));
}

// ---- reading: the JSON this file writes, and any other value passed over

constexpr int kDeepest = 16;

// A cursor over one line that only moves forward; each method answers false at the first byte it
// can't accept and leaves i_ there, so any false fails the whole line.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool atEnd() {
    blanks();
    return i_ == s_.size();
  }

  // `{` members `}`; `member` reads the value of each key.
  bool object(const std::function<bool(const std::string& key)>& member) {
    if (!take('{')) return false;
    // An empty object is accepted; after a comma another member is required, so a trailing comma
    // fails in string().
    if (take('}')) return true;
    do {
      Text key;
      if (!string(key) || !take(':') || !member(text::toUtf8(key))) return false;
    } while (take(','));
    return take('}');
  }

  // `[` items `]`; `item` reads each one.
  bool array(const std::function<bool()>& item) {
    if (!take('[')) return false;
    if (take(']')) return true;
    do {
      if (!item()) return false;
    } while (take(','));
    return take(']');
  }

  // Plain bytes gather from run and are decoded by flush only at an escape or the closing quote,
  // so a multi-byte UTF-8 sequence is never split.
  bool string(Text& out) {
    if (!take('"')) return false;
    out.clear();
    std::size_t run = i_;  // start of the bytes not yet decoded
    const auto flush = [&] { out += text::fromUtf8(s_.substr(run, i_ - run)); };
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"') {
        flush();
        ++i_;
        return true;
      }
      // A raw control byte, a line break included, ends the string as invalid.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        ++i_;
        continue;
      }
      flush();
      if (++i_ >= s_.size()) return false;
      const char e = s_[i_++];
      const std::size_t escape = kEscapeLetters.find(e);
      if (escape != std::string_view::npos) {
        out.push_back(char16_t(kEscapedChars[escape]));
      } else if (e == 'u') {
        char16_t unit = 0;
        if (!hex4(unit)) return false;
        out.push_back(unit);  // a surrogate pair comes as two escapes
      } else {
        return false;
      }
      run = i_;
    }
    return false;
  }

  bool integer(int64_t& out) {
    blanks();
    const bool negative = i_ < s_.size() && s_[i_] == '-';
    if (negative) ++i_;
    const std::size_t first = i_;
    uint64_t magnitude = 0;
    // The largest magnitude allowed: 9223372036854775807, or one more when negative so that the
    // smallest int64 is accepted.
    const uint64_t most = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      const auto digit = static_cast<uint64_t>(s_[i_++] - '0');
      // Checked before multiplying: with magnitude 922337203685477580 and digit 8, a positive
      // number has (most - 8) / 10 = 922337203685477579 and fails, a negative one has
      // 922337203685477580 and passes.
      if (magnitude > (most - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
    }
    if (i_ == first) return false;
    // A fraction or exponent right after the digits rejects the value, so only whole numbers are
    // read.
    if (i_ < s_.size() && (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E')) return false;
    // The negation is done in unsigned arithmetic, so the smallest int64 needs no signed overflow.
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
  }

  bool integer(int32_t& out) {
    int64_t wide = 0;
    // Out-of-range values fail rather than wrap: 2147483648 is refused.
    if (!integer(wide) || wide < std::numeric_limits<int32_t>::min() ||
        wide > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    out = static_cast<int32_t>(wide);
    return true;
  }

  // Any value, for keys this version does not know.
  bool skipValue(int depth = 0) {
    // depth counts nesting; a value more than kDeepest levels deep fails, which bounds the
    // recursion on a hostile line.
    if (depth > kDeepest) return false;
    blanks();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '"') {
      Text ignored;
      return string(ignored);
    }
    if (c == '{') return object([&](const std::string&) { return skipValue(depth + 1); });
    if (c == '[') return array([&] { return skipValue(depth + 1); });
    // The literals are matched as prefixes of what follows.
    for (const std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(i_, word.size()) == word) {
        i_ += word.size();
        return true;
      }
    }
    const std::size_t first = i_;
    // A number is any non-empty run of these characters, taken without checking its form.
    while (i_ < s_.size() &&
           std::string_view("+-.0123456789eE").find(s_[i_]) != std::string_view::npos) {
      ++i_;
    }
    return i_ > first;
  }

 private:
  void blanks() {
    while (i_ < s_.size() &&
           (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) {
      ++i_;
    }
  }

  bool take(char c) {
    blanks();
    if (i_ >= s_.size() || s_[i_] != c) return false;
    ++i_;
    return true;
  }

  bool hex4(char16_t& unit) {
    // Needs four bytes left; digits of either case are accepted.
    if (s_.size() - i_ < 4) return false;
    unsigned value = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      value <<= 4;
      if (h >= '0' && h <= '9') {
        value |= unsigned(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        value |= unsigned(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        value |= unsigned(h - 'A' + 10);
      } else {
        return false;
      }
    }
    unit = char16_t(value);
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

bool readMessage(Reader& r, ServerMessage& m) {
  // Keys it does not know are passed over; keys that are missing leave the defaults.
  return r.object([&](const std::string& key) {
    if (key == "number") return r.integer(m.number);
    if (key == "sqlState") return r.string(m.sqlState);
    if (key == "text") return r.string(m.text);
    return r.skipValue();
  });
}

}  // namespace

namespace history {

Text isoTime(const LocalTime& t) {
  // The sign and the absolute offset are written apart: -330 gives "-05:30", +480 gives "+08:00".
  const int32_t offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text::fromUtf8(buffer);
}

// Every key is written each time in this order, empty text as "" and no messages as [], with no
// blanks and no line end.
std::string lineOf(const HistoryEntry& entry) {
  const HistoryRecord& r = entry.record;
  std::string out = "{";
  appendText(out, "time", entry.time);
  appendText(out, "node", entry.node);
  appendText(out, "action", r.action);
  appendText(out, "server", r.server);
  appendText(out, "sizesBefore", r.sizesBefore);
  appendText(out, "sizesAfter", r.sizesAfter);
  appendText(out, "outcome", r.outcome);
  appendKey(out, "messages");
  out.push_back('[');
  for (std::size_t i = 0; i < r.messages.size(); ++i) {
    if (i > 0) out.push_back(',');
    // Each message is built in its own string that starts as "{", so appendKey puts no comma
    // before its first key.
    std::string message = "{";
    appendInteger(message, "number", r.messages[i].number);
    appendText(message, "sqlState", r.messages[i].sqlState);
    appendText(message, "text", r.messages[i].text);
    out += message + "}";
  }
  out.push_back(']');
  appendText(out, "logReuseWait", r.logReuseWait);
  appendText(out, "recoveryAfter", r.recoveryAfter);
  appendInteger(out, "elapsedMs", r.elapsedMs);
  out.push_back('}');
  return out;
}

// Fills a copy and assigns entry only on success, so a rejected line leaves entry as it was.
bool readLine(std::string_view line, HistoryEntry& entry) {
  Reader r(line);
  HistoryEntry e;
  bool hasTime = false, hasAction = false, hasOutcome = false;
  HistoryRecord& rec = e.record;
  const bool read = r.object([&](const std::string& key) {
    // The assignment keeps whether the key was read; time, action and outcome must all be present
    // for the line to count.
    if (key == "time") return hasTime = r.string(e.time);
    if (key == "node") return r.string(e.node);
    if (key == "action") return hasAction = r.string(rec.action);
    if (key == "server") return r.string(rec.server);
    if (key == "sizesBefore") return r.string(rec.sizesBefore);
    if (key == "sizesAfter") return r.string(rec.sizesAfter);
    if (key == "outcome") return hasOutcome = r.string(rec.outcome);
    if (key == "logReuseWait") return r.string(rec.logReuseWait);
    if (key == "recoveryAfter") return r.string(rec.recoveryAfter);
    if (key == "elapsedMs") return r.integer(rec.elapsedMs);
    if (key == "messages") {
      // A repeated messages key replaces the earlier list instead of adding to it.
      rec.messages.clear();
      return r.array([&] {
        ServerMessage m;
        if (!readMessage(r, m)) return false;
        rec.messages.push_back(std::move(m));
        return true;
      });
    }
    return r.skipValue();
  });
  // atEnd refuses anything but blanks after the closing brace.
  if (!read || !r.atEnd() || !hasTime || !hasAction || !hasOutcome) return false;
  entry = std::move(e);
  return true;
}

}  // namespace history
