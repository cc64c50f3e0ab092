/*
 * Parses the line-based scenario text into a Scenario: each line splits into words, the first word
 * is a keyword, and the rest are fixed words or key/value options. File lines and log settings
 * attach to the most recent database line. Any ParseError stops parsing and is reported with its
 * line number. On success, finishLogSettings and then finish fill in derived values:
 * ACTIVE_TRANSACTION waits, file ids, a master database when none is given, and database ids.
 * demoScenario builds a fixed scenario and runs finish on it too.
 */
#include "scenario.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>

#include "text.h"

namespace standin {
namespace {

// The only exception parseScenario catches; it becomes an error naming the line.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits a line into words; "double quoted" words may hold blanks, \" and \\.
std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // '\r' counts as a blank, so files with CRLF line ends parse the same way.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string w;
      ++i;
      while (i < line.size() && line[i] != '"') {
        // A backslash makes the next character literal. A backslash right before the line end is
        // kept, and the text then counts as unterminated.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        w += line[i++];
      }
      if (i >= line.size()) throw ParseError("unterminated quoted text");
      ++i;
      words.push_back(std::move(w));
    } else {
      std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      // For file "My Log" log, the words are file, My Log and log.
      words.emplace_back(line.substr(start, i - start));
    }
  }
  return words;
}

std::int64_t number(const std::string& word, std::int64_t min, std::int64_t max) {
  std::int64_t v = 0;
  // from_chars takes no leading '+' or blanks, and the whole word must be consumed, so "12k" and
  // "+5" are rejected.
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size() || v < min || v > max) {
    throw ParseError("expected a number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", got '" + word + "'");
  }
  return v;
}

// Reads "key value" pairs after the fixed words of a line.
class Args {
 public:
  // Holds a reference to words, which must outlive the Args.
  Args(const std::vector<std::string>& words, std::size_t from) : words_(words), pos_(from) {}
  bool done() const { return pos_ >= words_.size(); }
  const std::string& next(const char* what) {
    // `what` names the missing word in the error, e.g. "missing file name".
    if (done()) throw ParseError(std::string("missing ") + what);
    return words_[pos_++];
  }

 private:
  const std::vector<std::string>& words_;
  std::size_t pos_;
};

constexpr std::int64_t kMaxPages = 0x7FFFFFFF;

void parseFile(Database& db, const std::vector<std::string>& words) {
  Args a(words, 1);
  DbFile f;
  f.name = a.next("file name");
  const std::string& kind = a.next("data or log");
  if (equalsNoCase(kind, "log")) {
    f.isLog = true;
  } else if (!equalsNoCase(kind, "data")) {
    throw ParseError("file kind must be data or log, got '" + kind + "'");
  }
  // Defaults before options: a log file gets a cap of 268435456 and a data file -1, a value the
  // maxsize option also accepts.
  f.maxSize = f.isLog ? 268435456 : -1;
  bool usedGiven = false, activeGiven = false;
  while (!a.done()) {
    std::string key = a.next("option");
    if (key == "size") {
      f.size = number(a.next("size"), 0, kMaxPages);
    } else if (key == "used") {
      f.used = number(a.next("used pages"), 0, kMaxPages);
      usedGiven = true;
    } else if (key == "active" && f.isLog) {
      f.active = number(a.next("active pages"), 0, kMaxPages);
      activeGiven = true;
    } else if (key == "min") {
      f.minimum = number(a.next("minimum size"), 0, kMaxPages);
    } else if (key == "maxsize") {
      f.maxSize = number(a.next("maxsize"), -1, kMaxPages);
    } else if (key == "growth") {
      f.growth = number(a.next("growth"), 0, kMaxPages);
    } else if (key == "path") {
      f.path = a.next("path");
    } else {
      throw ParseError("unknown file option '" + key + "'");
    }
  }
  // Defaults cascade: size 1000 alone gives used 1000 and active 1000, while size 1000 used 400
  // gives active 400.
  if (!usedGiven) f.used = f.size;
  if (!activeGiven) f.active = f.used;
  if (f.used > f.size) throw ParseError("used pages exceed the file size");
  if (f.active > f.used) throw ParseError("active pages exceed the used pages");
  // A log file named X with no path becomes D:\SQLData\X.ldf; a data file gets .mdf.
  if (f.path.empty()) f.path = "D:\\SQLData\\" + f.name + (f.isLog ? ".ldf" : ".mdf");
  for (const DbFile& other : db.files) {
    // Names are unique within one database, compared without case; the same name in two databases
    // is allowed.
    if (equalsNoCase(other.name, f.name)) throw ParseError("file '" + f.name + "' twice");
  }
  db.files.push_back(std::move(f));
}

// "yyyy-mm-dd", "yyyy-mm-dd hh:mi:ss" or "yyyy-mm-ddThh:mi:ss", a date SQL Server's
// datetime can hold; in the form convert(nvarchar(19), ..., 120) gives.
std::string backupDate(const std::string& word) {
  // A time part is recognised only at length 19, with a blank or 'T' at index 10; any other length
  // but 10 is rejected.
  const bool withTime = word.size() == 19 && (word[10] == ' ' || word[10] == 'T');
  auto digits = [&](std::size_t at, std::size_t n, int min, int max) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data() + at, word.data() + at + n, v);
    // Returns -1 for a field that is not all digits or is out of range, and the checks below treat
    // -1 as invalid.
    if (ec != std::errc() || end != word.data() + at + n || v < min || v > max) return -1;
    return v;
  };
  const bool shapeOk = (word.size() == 10 || withTime) && word[4] == '-' && word[7] == '-' &&
                       (!withTime || (word[13] == ':' && word[16] == ':'));
  const int year = shapeOk ? digits(0, 4, 1753, 9999) : -1;
  const int month = shapeOk ? digits(5, 2, 1, 12) : -1;
  // Leap years are those divisible by 4, except centuries not divisible by 400; only February's
  // limit depends on it.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The day is checked only when the month parsed, which keeps the kDays index in range.
  const int day = month > 0 ? digits(8, 2, 1, kDays[month - 1] + (month == 2 && leap ? 1 : 0)) : -1;
  const bool timeOk = !withTime || (digits(11, 2, 0, 23) >= 0 && digits(14, 2, 0, 59) >= 0 &&
                                    digits(17, 2, 0, 59) >= 0);
  if (year < 0 || month < 0 || day < 0 || !timeOk) {
    throw ParseError("expected a date yyyy-mm-dd or \"yyyy-mm-dd hh:mi:ss\", got '" + word + "'");
  }
  // The output is always date, blank, time: a 'T' becomes a blank, and a bare date gets 00:00:00.
  return withTime ? word.substr(0, 10) + " " + word.substr(11) : word + " 00:00:00";
}

ScenarioTransaction parseOpenTransaction(const std::vector<std::string>& words) {
  Args a(words, 1);
  ScenarioTransaction t;
  // Defaults for any option left out; age defaults to an hour.
  t.session = {60, "sa", "WEB01", "Microsoft SQL Server Management Studio - Query"};
  t.ageSeconds = 3600;
  while (!a.done()) {
    std::string key = a.next("option");
    if (key == "session") {
      t.session.sessionId = static_cast<int>(number(a.next("session id"), 1, 32767));
    } else if (key == "login") {
      t.session.login = a.next("login name");
    } else if (key == "host") {
      t.session.host = a.next("host name");
    } else if (key == "program") {
      t.session.program = a.next("program name");
    } else if (key == "age") {
      t.ageSeconds = number(a.next("age in seconds"), 0, 3153600000);
    } else {
      throw ParseError("unknown open-transaction option '" + key + "'");
    }
  }
  return t;
}

// The settings that explain a log (per database: reuse-wait, log-end-in-use,
// open-transaction, log-backup, full-backup; for the server: old-server). false when the
// line is none of them. `reuseWaitGiven` collects the databases with their own reuse-wait.
bool parseLogSetting(Scenario& s, std::set<std::size_t>& reuseWaitGiven,
                     const std::vector<std::string>& words) {
  // Returns false for other keywords so parseScenario can try the remaining ones.
  const std::string& kw = words[0];
  if (kw == "old-server") {
    if (words.size() != 1) throw ParseError("old-server takes nothing");
    s.oldServer = true;
    return true;
  }
  if (kw != "reuse-wait" && kw != "log-end-in-use" && kw != "open-transaction" &&
      kw != "log-backup" && kw != "full-backup") {
    return false;
  }
  // These settings belong to the latest database line.
  if (s.databases.empty()) throw ParseError(kw + " before any database");
  Database& db = s.databases.back();
  Args a(words, 1);
  if (kw == "reuse-wait") {
    const std::string& value = a.next("reuse wait");
    auto wait = parseReuseWait(value);
    if (!wait) throw ParseError("unknown reuse wait '" + value + "' (see log_reuse_wait_desc)");
    db.reuseWait = *wait;
    // Remembered by index, so finishLogSettings leaves an explicit wait alone even when the
    // open-transaction line comes later.
    reuseWaitGiven.insert(s.databases.size() - 1);
  } else if (kw == "log-end-in-use") {
    // Without a count the setting is stored as -1; a given count must lie from 1 to 1000000.
    db.logEndInUse = a.done() ? -1 : static_cast<int>(number(a.next("count"), 1, 1000000));
  } else if (kw == "open-transaction") {
    db.openTransactions.push_back(parseOpenTransaction(words));
    // Returns here because parseOpenTransaction has already consumed and checked every word.
    return true;
  } else {
    // 'L' marks a log backup and 'D' a full backup; each line adds one more entry.
    db.backups.push_back({kw == "log-backup" ? 'L' : 'D', backupDate(a.next("date"))});
  }
  // Extra words after the expected ones are rejected.
  if (!a.done()) throw ParseError("unexpected text after " + kw);
  return true;
}

// A database with an open transaction of the scenario waits on it, unless the scenario
// says otherwise.
void finishLogSettings(Scenario& s, const std::set<std::size_t>& reuseWaitGiven) {
  for (std::size_t i = 0; i < s.databases.size(); ++i) {
    Database& db = s.databases[i];
    // For example, a database with an open-transaction line and no reuse-wait ends up waiting on
    // ACTIVE_TRANSACTION.
    if (!db.openTransactions.empty() && !reuseWaitGiven.contains(i)) {
      db.reuseWait = ReuseWait::kActiveTransaction;
    }
  }
}

void parseFault(Faults& faults, const std::vector<std::string>& words) {
  Args a(words, 1);
  std::string kind = a.next("fault kind");
  // Scalar faults take the value from their last line; the list faults collect every line.
  if (kind == "refuse-logins-after") {
    faults.refuseLoginsAfter = static_cast<int>(number(a.next("count"), 0, 1000000));
  } else if (kind == "login-delay") {
    faults.loginDelayMs = static_cast<int>(number(a.next("milliseconds"), 0, 3600000));
  } else if (kind == "batch-delay") {
    faults.batchDelayMs = static_cast<int>(number(a.next("milliseconds"), 0, 3600000));
  } else if (kind == "statement-delay") {
    StatementDelay d;
    d.match = a.next("text to match");
    d.ms = static_cast<int>(number(a.next("milliseconds"), 0, 3600000));
    faults.statementDelays.push_back(std::move(d));
  } else if (kind == "no-answer") {
    faults.noAnswer = true;
  } else if (kind == "tls-handshake-failure") {
    faults.tlsHandshakeFailure = true;
  } else if (kind == "silent-from") {
    faults.silentFrom.push_back(a.next("text to match"));
    if (!a.done()) {
      const std::string scope = a.next("scope");
      if (scope != "open-only") throw ParseError("unknown silent-from option '" + scope + "'");
      // One flag serves every silent-from entry, so open-only on any of them applies to all.
      faults.silentOpenOnly = true;
    }
  } else if (kind == "statement-error") {
    StatementFault f;
    f.match = a.next("text to match");
    f.number = static_cast<int>(number(a.next("error number"), 1, 2147483647));
    f.severity = static_cast<int>(number(a.next("class"), 11, 25));
    while (!a.done()) {
      std::string opt = a.next("option");
      if (opt == "abort") {
        f.abortBatch = true;
      } else if (opt == "message") {
        f.message = a.next("message text");
      } else {
        throw ParseError("unknown statement-error option '" + opt + "'");
      }
    }
    // Without a message option, error 50001 gives "Injected error 50001.".
    if (f.message.empty()) f.message = "Injected error " + std::to_string(f.number) + ".";
    faults.statementErrors.push_back(std::move(f));
    // Returns early because the option loop has consumed every word.
    return;
  } else if (kind == "disconnect") {
    faults.disconnectOn.push_back(a.next("text to match"));
  } else if (kind == "availability-group") {
    faults.availabilityGroup = true;
  } else if (kind == "fail-once-after") {
    // Read into its own variable first because the order in which make_shared's arguments are
    // evaluated is unspecified, so two inline next() calls could take the words in either order.
    std::string after = a.next("text that arms it");
    // A second fail-once-after line replaces the first.
    faults.failOnceAfter =
        std::make_shared<FailOnceAfter>(std::move(after), a.next("text to match"));
  } else {
    throw ParseError("unknown fault '" + kind + "'");
  }
  if (!a.done()) throw ParseError("unexpected text after the fault");
}

// Added by finish when the scenario names no master; finish keeps its id of 1.
Database masterDatabase() {
  Database m;
  m.name = "master";
  m.id = 1;
  m.recovery = Recovery::kSimple;
  m.files.push_back(
      DbFile{"master", false, 512, 400, 0, 512, -1, 1280, "D:\\SQLData\\master.mdf", 1});
  m.files.push_back(
      DbFile{"mastlog", true, 256, 60, 60, 128, 268435456, 1280, "D:\\SQLData\\mastlog.ldf", 2});
  return m;
}

// File ids follow SQL Server's numbering: data files from 1, the first log file as 2.
void finishDatabase(Database& db) {
  // Data files move ahead of log files, and each group keeps its order.
  std::stable_partition(db.files.begin(), db.files.end(), [](const DbFile& f) { return !f.isLog; });
  // Example: data files A and B and logs L1 and L2 get ids A 1, B 3, L1 2 and L2 4.
  int next = 1;
  bool logNumbered = false;
  for (DbFile& f : db.files) {
    if (f.isLog && !logNumbered) {
      f.fileId = 2;
      logNumbered = true;
      continue;
    }
    // Id 2 is skipped even when there is no log file.
    if (next == 2) next = 3;
    f.fileId = next++;
  }
}

void finish(Scenario& s) {
  bool haveMaster = false;
  for (Database& db : s.databases) {
    finishDatabase(db);
    if (equalsNoCase(db.name, "master")) {
      haveMaster = true;
      // A scenario's own master keeps id 1 wherever it appears in the list.
      db.id = 1;
    }
  }
  // The default master is inserted first, so it leads the database list.
  if (!haveMaster) s.databases.insert(s.databases.begin(), masterDatabase());
  int nextId = 5;  // 1 to 4 belong to the system databases
  // Every other database takes 5, 6 and so on, in list order.
  for (Database& db : s.databases) {
    if (db.id != 1) db.id = nextId++;
  }
}

}  // namespace

ScenarioResult parseScenario(std::string_view text) {
  Scenario s;
  std::set<std::size_t> reuseWaitGiven;
  int lineNo = 0;
  try {
    std::size_t pos = 0;
    // Using <= also handles text after the final newline, including an empty last line; pos past
    // the end then stops the loop.
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      pos = end + 1;
      ++lineNo;
      std::vector<std::string> words = splitWords(line);
      if (words.empty()) continue;
      const std::string& kw = words[0];
      if (kw == "password") {
        if (words.size() != 2) throw ParseError("password takes one word (quote blanks)");
        s.password = words[1];
      } else if (kw == "packet-size") {
        if (words.size() != 2) throw ParseError("packet-size takes one number");
        s.packetSize = static_cast<int>(number(words[1], 512, 32767));
      } else if (kw == "sysfiles-text") {
        if (words.size() == 2 && words[1] == "nchar") {
          s.sysfilesText = SysfilesText::kNChar;
        } else if (words.size() == 2 && words[1] == "nvarchar") {
          s.sysfilesText = SysfilesText::kNVarChar;
        } else {
          throw ParseError("sysfiles-text is nchar or nvarchar");
        }
      } else if (kw == "database") {
        Args a(words, 1);
        Database db;
        db.name = a.next("database name");
        while (!a.done()) {
          std::string key = a.next("option");
          // recovery is the only database option; when it repeats, the last model wins.
          if (key != "recovery") throw ParseError("unknown database option '" + key + "'");
          const std::string& model = a.next("recovery model");
          auto r = parseRecovery(model);
          if (!r) throw ParseError("recovery is SIMPLE, FULL or BULK_LOGGED, got '" + model + "'");
          db.recovery = *r;
        }
        for (const Database& other : s.databases) {
          // Database names are unique, ignoring case.
          if (equalsNoCase(other.name, db.name)) {
            throw ParseError("database '" + db.name + "' twice");
          }
        }
        s.databases.push_back(std::move(db));
      } else if (kw == "file") {
        if (s.databases.empty()) throw ParseError("file before any database");
        parseFile(s.databases.back(), words);
      } else if (parseLogSetting(s, reuseWaitGiven, words)) {
      } else if (kw == "fault") {
        parseFault(s.faults, words);
      } else {
        throw ParseError("unknown keyword '" + kw + "'");
      }
    }
  } catch (const ParseError& e) {
    // lineNo is the line that raised the error, counted from 1.
    return {std::nullopt, "line " + std::to_string(lineNo) + ": " + e.what()};
  }
  // Run before finish, which may insert master at index 0 and would shift the indices held in
  // reuseWaitGiven.
  finishLogSettings(s, reuseWaitGiven);
  finish(s);
  return {std::move(s), ""};
}

Scenario demoScenario() {
  Scenario s;
  Database db;
  db.name = "Maroveldb";
  db.recovery = Recovery::kFull;
  DbFile data{
      "MarovelDB", false, 655360, 601344, 0, 256, -1, 8192, "D:\\SQLData\\MarovelDB.mdf", 0};
  // 6 GB of log of which 11 MB is still active: a cleanup brings it down to 11 MB.
  DbFile log{"MarovelDB_log",
             true,
             786432,
             780000,
             1408,
             128,
             268435456,
             8192,
             "D:\\SQLData\\MarovelDB_log.ldf",
             0};
  db.files = {data, log};
  s.databases.push_back(std::move(db));
  // finish adds master with id 1, gives Maroveldb id 5 and numbers its files 1 and 2.
  finish(s);
  return s;
}

}  // namespace standin
