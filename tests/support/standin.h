// Runs the SQL Server stand-in (tools/sqlserver-standin) as a child process for a test and
// reads its JSON-lines event log.
//
//   testsupport::Standin db;
//   ASSERT_TRUE(db.start("database Maroveldb\nfile MarovelDB data size 1280\n..."));
//   // connect to db.address():1433 as sa with db.password()
//   EXPECT_EQ(testsupport::jsonPath(db.lastState(),
//                                   {"databases", "Maroveldb", "recovery"}), "FULL");
//
// Every event line is one JSON object with "event" and "ms"; connection events also carry
// "conn" (the connection's number). Events: listening, open, prelogin, login (user,
// database, server, application, tds, outcome), batch (text, database), state (after every
// batch and once at start: batch, statements, errors, current_database, databases), attention,
// fault, protocol-error, close (open = connections still open), stopped.
// Tests that need the fixed address 127.0.0.1:1433 pass it to start() and carry the CTest
// property RESOURCE_LOCK loopback_1433; all others use random addresses and run in parallel.
// The scenario format is described in tools/sqlserver-standin/README.md.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class Standin {
 public:
  Standin() = default;
  ~Standin();  // stop(), then removes the temporary folder
  Standin(const Standin&) = delete;
  Standin& operator=(const Standin&) = delete;

  // Writes the scenario to a temporary file and starts the stand-in on address:1433. An
  // empty address picks a random 127.a.b.c (a, b, c in 1..254), retrying with another one
  // when binding fails. Waits (up to 10 s) for the "listening on" line. The sa password is
  // the scenario's own when it has a "password" line, else a random one passed through
  // MSSQL_SA_PASSWORD. false when the stand-in could not be started (its stderr is then
  // printed to std::cerr).
  bool start(const std::string& scenarioText, const std::string& address = "");
  // The same with --demo (database Maroveldb, several GB of data and log).
  bool startDemo(const std::string& address = "");
  // SIGTERM, then waits; SIGKILL after 5 s. Harmless when not running. The event log stays
  // readable until destruction.
  void stop();
  // How the last stop() ended: the exit code, 128 + signal when killed by one, -1 before
  // any stop. 0 means the stand-in shut down cleanly on SIGTERM.
  int exitCode() const { return exitCode_; }

  const std::string& address() const { return address_; }
  static constexpr int port() { return 1433; }
  std::string password() const { return password_; }
  // The sa password for the next start() without a scenario password, passed
  // through MSSQL_SA_PASSWORD as before; empty: a random one again.
  void usePassword(const std::string& password) { chosenPassword_ = password; }
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }

  // Every event line so far, in order.
  std::vector<std::string> events() const;
  // The event lines whose "event" is `type` ("login", "batch", "state", ...).
  std::vector<std::string> eventsOf(const std::string& type) const;
  // Connections open now, counted from the open and close events.
  int openConnections() const;
  // The last "state" line; there is one from the start, then one after each batch.
  std::string lastState() const;
  // Polls the event log until openConnections() == n; false after timeoutMs.
  bool waitForOpenConnections(int n, int timeoutMs = 5000) const;
  // Polls until at least `count` events of `type` have been logged; false after timeoutMs.
  bool waitForEvents(const std::string& type, std::size_t count, int timeoutMs = 5000) const;

  // An ODBC connection string for the FreeTDS driver registered as "SQL Server" in
  // odbcSysIniDir(): server, Port=1433 and TDS_Version=7.4 (see tds-notes), the given
  // database and password (default: this stand-in's).
  std::string odbcConnectionString(const std::string& database = "Maroveldb") const;
  std::string odbcConnectionString(const std::string& database, const std::string& password) const;

  // Paths, for diagnostics.
  const std::string& eventLogPath() const { return eventLog_; }
  const std::string& stderrPath() const { return stderrPath_; }

 private:
  bool makeDir();  // the temporary folder for scenario, event log and output
  bool launch(const std::vector<std::string>& args, const std::string& address);
  bool startWith(const std::vector<std::string>& modeArgs, const std::string& address);

  std::string dir_;
  std::string address_;
  std::string password_;
  std::string chosenPassword_;
  std::string eventLog_;
  std::string stderrPath_;
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

// Absolute path of the built sqlserver-standin executable.
std::string standinExecutable();
// The folder with the project-local odbcinst.ini: pass it as ODBCSYSINI.
std::string odbcSysIniDir();

// Fields of the one-line JSON objects in the event log.
// jsonField: the value of `key` at the top level of the object `json`: strings decoded
// (escapes undone), numbers, true/false/null as written, objects and arrays as their JSON
// text. Empty when the key is absent or `json` is not an object.
std::string jsonField(const std::string& json, const std::string& key);
// Follows nested objects: jsonPath(state, {"databases", "Maroveldb", "files",
// "MarovelDB_log", "size"}) gives e.g. "1408".
std::string jsonPath(const std::string& json, const std::vector<std::string>& path);
// jsonPath as an integer; `fallback` when absent or not a number.
long long jsonInt(const std::string& json, const std::vector<std::string>& path,
                  long long fallback = -1);

}  // namespace testsupport
