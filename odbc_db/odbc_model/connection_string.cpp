/*
 * Parses ODBC connection strings into key/value attributes and writes them out again for one
 * driver dialect. parseConnectionString walks the string attribute by attribute and hands braced
 * values to readBraced. driverConnectionString parses the string, drops repeated keys and replaced
 * credentials, and writes each value through appendConnectionValue. For FreeTDS it then adds Port
 * and TDS_Version. namedDriver reuses the parser to pick out DRIVER.
 */
#include "odbc_db/odbc_model/connection_string.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace odbcmodel {
namespace {

bool sameKey(TextView a, TextView b) { return text::equalsIgnoringAsciiCase(a, b); }

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

TextView trimmed(TextView t) {
  while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
  return t;
}

// Reads a braced value starting at s[pos] == '{'; `pos` ends past the
// attribute's ';' (or at the end).
bool readBraced(TextView s, size_t& pos, Text& value) {
  // Scans from just past the '{' to each '}'. A doubled "}}" adds one '}' and the scan goes on; a
  // single '}' ends the value. Example: "{a}}b} ;x" yields "a}b" and leaves pos at 'x'.
  size_t i = pos + 1;
  for (;;) {
    const size_t close = s.find(u'}', i);
    if (close == TextView::npos) return false;
    value.append(s.substr(i, close - i));
    if (close + 1 < s.size() && s[close + 1] == u'}') {
      value.push_back(u'}');
      i = close + 2;
      continue;
    }
    i = close + 1;
    break;
  }
  while (i < s.size() && isBlank(s[i])) ++i;
  // Anything but blanks between the closing brace and ';' fails the parse.
  if (i < s.size() && s[i] != u';') return false;
  pos = i < s.size() ? i + 1 : i;
  return true;
}

// A value that could end early or add an attribute.
bool needsBraces(TextView v) { return v.find_first_of(u";{}") != TextView::npos; }

bool hasBlankEnd(TextView v) { return !v.empty() && (isBlank(v.front()) || isBlank(v.back())); }

void appendKey(Text& out, TextView key) {
  if (!out.empty()) out.push_back(u';');
  out.append(key);
  out.push_back(u'=');
}

bool appendAttribute(Text& out, TextView key, TextView value, bool braced, DriverDialect dialect) {
  appendKey(out, key);
  return appendConnectionValue(out, value, dialect, braced);
}

bool appendCredential(Text& out, TextView key, TextView value, DriverDialect dialect) {
  appendKey(out, key);
  return appendCredentialValue(out, value, dialect);
}

bool namesPortOrInstance(TextView server) { return server.find_first_of(u",\\") != TextView::npos; }

}  // namespace

bool appendConnectionValue(Text& out, TextView value, DriverDialect dialect, bool braced) {
  // Plain values pass through unchanged; braces are added only when the value needs them or the
  // caller asks.
  if (!braced && !needsBraces(value)) {
    out.append(value);
    return true;
  }
  if (dialect == DriverDialect::kFreeTds && value.find(u"};") != TextView::npos) return false;
  out.push_back(u'{');
  for (char16_t c : value) {
    out.push_back(c);
    // Example: "a}b" is written {a}}b} for the ODBC rule and {a}b} for FreeTDS.
    if (c == u'}' && dialect == DriverDialect::kStandard) out.push_back(u'}');
  }
  out.push_back(u'}');
  return true;
}

bool appendCredentialValue(Text& out, TextView value, DriverDialect dialect) {
  return appendConnectionValue(out, value, dialect, hasBlankEnd(value));
}

bool parseConnectionString(TextView s, std::vector<ConnectionAttribute>& out) {
  out.clear();
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t semi = s.find(u';', pos);
    const size_t eq = s.find(u'=', pos);
    // If a ';' comes before any '=', the attribute has no key, so it may hold only blanks, like
    // the empty piece in "a=1;;b=2".
    if (eq == TextView::npos || (semi != TextView::npos && semi < eq)) {
      // No '=' in this attribute: only a blank one is allowed.
      const size_t end = semi == TextView::npos ? s.size() : semi;
      if (!trimmed(s.substr(pos, end - pos)).empty()) return false;
      pos = end + 1;
      continue;
    }
    ConnectionAttribute a;
    a.key = Text(trimmed(s.substr(pos, eq - pos)));
    if (a.key.empty()) return false;
    pos = eq + 1;
    // Only a '{' directly after '=' opens braces. A blank before it makes the value unbraced text.
    if (pos < s.size() && s[pos] == u'{') {
      a.braced = true;
      if (!readBraced(s, pos, a.value)) return false;
    } else {
      const size_t end = s.find(u';', pos);
      const size_t stop = end == TextView::npos ? s.size() : end;
      a.value = Text(trimmed(s.substr(pos, stop - pos)));
      pos = end == TextView::npos ? s.size() : end + 1;
    }
    out.push_back(std::move(a));
  }
  return true;
}

bool driverConnectionString(TextView s, TextView user, TextView password, DriverDialect dialect,
                            Text& out) {
  out.clear();
  std::vector<ConnectionAttribute> attrs;
  if (!parseConnectionString(s, attrs)) return false;

  const bool freeTds = dialect == DriverDialect::kFreeTds;
  std::vector<TextView> seen;
  const ConnectionAttribute* server = nullptr;
  bool portGiven = false;
  for (const ConnectionAttribute& a : attrs) {
    const bool repeated =
        std::any_of(seen.begin(), seen.end(), [&](TextView k) { return sameKey(k, a.key); });
    if (repeated) continue;
    seen.push_back(a.key);
    if (freeTds && sameKey(a.key, u"TDS_Version")) continue;
    if (sameKey(a.key, u"UID") && !user.empty()) continue;
    if (sameKey(a.key, u"PWD") && !password.empty()) continue;
    // The pointer stays valid, because attrs is unchanged until the function returns.
    if (sameKey(a.key, u"Server")) server = &a;
    if (sameKey(a.key, u"Port")) portGiven = true;
    if (!appendAttribute(out, a.key, a.value, a.braced, dialect)) return false;
  }
  // Credentials go after all given attributes, taking the place of the skipped UID and PWD.
  if (!user.empty() && !appendCredential(out, u"UID", user, dialect)) return false;
  if (!password.empty() && !appendCredential(out, u"PWD", password, dialect)) return false;
  if (!freeTds) return true;
  // For example, "Server=db,1444" or "Server=db\inst" gets no Port.
  if (server != nullptr && !portGiven && !namesPortOrInstance(server->value)) {
    appendAttribute(out, u"Port", u"1433", false, dialect);
  }
  // Last and unbraced, so that every braced value above ends in "};".
  appendAttribute(out, u"TDS_Version", u"7.4", false, dialect);
  return true;
}

Text namedDriver(TextView s) {
  std::vector<ConnectionAttribute> attrs;
  if (!parseConnectionString(s, attrs)) return {};
  for (const ConnectionAttribute& a : attrs) {
    // The first match wins, the same rule driverConnectionString uses for repeated keys.
    if (sameKey(a.key, u"Driver")) return a.value;
  }
  return {};
}

}  // namespace odbcmodel
