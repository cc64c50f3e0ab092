#include "odbc_db/odbc_model/driver_dialect.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "odbc_db/odbc_model/odbc_api.h"
#include "odbc_db/odbc_model/odbc_handles.h"
#include "platform/ascii_case.h"
#include "platform/critical_section.h"

namespace odbcmodel {
namespace {

constexpr char16_t kFreeTdsLibrary[] = u"tdsodbc";

bool containsIgnoringAsciiCase(TextView text, TextView part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char16_t a, char16_t b) {
                       return text::lowerAscii(a) == text::lowerAscii(b);
                     }) != text.end();
}

TextView trimmedBlanks(TextView t) {
  while (!t.empty() && (t.front() == u' ' || t.front() == u'\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == u' ' || t.back() == u'\t')) t.remove_suffix(1);
  return t;
}

// A text that SQLDrivers wrote: `length` units, or up to the buffer's end
// when it was cut.
template <size_t N>
TextView written(const std::array<SQLWCHAR, N>& buffer, SQLSMALLINT length) {
  const size_t n = std::min<size_t>(length < 0 ? 0 : static_cast<size_t>(length), N - 1);
  return TextView(units(buffer.data()), n);
}

// The driver manager's answer for one DRIVER name.
struct Answer {
  Text driver;
  DriverDialect dialect;
};

// Each name is looked up once per process. An enumeration before every Open
// cost about 16 KiB of resident memory per pooled connection
// (bench/run-figures.sh), and a pool opens its connections with one string.
struct Registrations {
  // One enumeration at a time: its position belongs to the shared environment.
  platform::CriticalSection lock;
  std::vector<Answer> answers;  // guarded by `lock`
};

Registrations& registrations() {
  static Registrations r;
  return r;
}

// How the driver registered under `name` reads a connection string: the ODBC
// rule when no driver is registered under it, none when the enumeration
// failed. Names match without regard to case, as the driver manager resolves
// "driver={sql server}".
std::optional<DriverDialect> registeredDialect(SQLHENV env, TextView name) {
  std::array<SQLWCHAR, 256> description{};
  std::array<SQLWCHAR, 4096> attributes{};
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    const SQLRETURN rc = SQLDriversW(
        env, direction, description.data(), static_cast<SQLSMALLINT>(description.size()),
        &descriptionLength, attributes.data(), static_cast<SQLSMALLINT>(attributes.size()),
        &attributesLength);
    if (rc == SQL_NO_DATA) return DriverDialect::kStandard;  // no such driver
    if (!succeeded(rc)) return std::nullopt;
    direction = SQL_FETCH_NEXT;
    if (text::equalsIgnoringAsciiCase(written(description, descriptionLength), name)) {
      return attributesNameFreeTds(written(attributes, attributesLength))
                 ? DriverDialect::kFreeTds
                 : DriverDialect::kStandard;
    }
  }
}

}  // namespace

bool isFreeTdsLibrary(TextView path) {
  const size_t slash = path.find_last_of(u"/\\");
  return containsIgnoringAsciiCase(slash == TextView::npos ? path : path.substr(slash + 1),
                                   kFreeTdsLibrary);
}

bool attributesNameFreeTds(TextView attributes) {
  while (!attributes.empty()) {
    const size_t end = std::min(attributes.find(u'\0'), attributes.size());
    const TextView pair = attributes.substr(0, end);
    attributes.remove_prefix(std::min(end + 1, attributes.size()));
    const size_t eq = pair.find(u'=');
    if (eq == TextView::npos) continue;
    if (text::equalsIgnoringAsciiCase(trimmedBlanks(pair.substr(0, eq)), u"Driver") &&
        isFreeTdsLibrary(trimmedBlanks(pair.substr(eq + 1)))) {
      return true;
    }
  }
  return false;
}

DriverDialect dialectOfDriver(TextView connectionString) {
  const Text driver = namedDriver(connectionString);
  if (driver.empty()) return DriverDialect::kStandard;
  if (isFreeTdsLibrary(driver)) return DriverDialect::kFreeTds;
  void* env = environment();
  if (env == nullptr) return DriverDialect::kStandard;
  Registrations& r = registrations();
  platform::CriticalSectionLock hold(r.lock);
  for (const Answer& a : r.answers) {
    if (text::equalsIgnoringAsciiCase(a.driver, driver)) return a.dialect;
  }
  const std::optional<DriverDialect> dialect = registeredDialect(env, driver);
  if (!dialect) return DriverDialect::kStandard;  // no answer to keep: asked again next time
  r.answers.push_back(Answer{driver, *dialect});
  return *dialect;
}

}  // namespace odbcmodel
