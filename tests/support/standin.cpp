#include "standin.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// A single generator per process, seeded once, shared by random addresses and passwords.
std::mt19937& rng() {
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}

std::string randomLoopback() {
  // Every octet is at least 1, so no 127.0.0.x address is ever picked.
  std::uniform_int_distribution<int> part(1, 254);
  return "127." + std::to_string(part(rng())) + "." + std::to_string(part(rng())) + "." +
         std::to_string(part(rng()));
}

// Letters and digits only, so it needs no quoting in connection strings or shells.
std::string randomPassword() {
  static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  // The array also holds the terminating '\0', so sizeof kChars - 2 is the index of the last
  // letter.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  // "Sa" plus 14 picked characters gives a 16-character password.
  std::string p = "Sa";
  for (int i = 0; i < 14; ++i) p += kChars[pick(rng())];
  return p;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The value of the scenario's "password" line, as the stand-in reads it (one word, which
// may be double-quoted).
std::string scenarioPassword(const std::string& scenario) {
  std::istringstream lines(scenario);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t i = line.find_first_not_of(" \t");
    // The trailing space in "password " is required, so a line reading just "password" is not
    // matched.
    if (i == std::string::npos || line.compare(i, 9, "password ") != 0) continue;
    std::string rest = line.substr(i + 9);
    // min covers a value made only of blanks, where find_first_not_of returns npos; rest then
    // becomes empty, and that empty value is returned, since the first password line decides.
    rest = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
    if (!rest.empty() && rest[0] == '"') {
      std::string out;
      for (std::size_t k = 1; k < rest.size() && rest[k] != '"'; ++k) {
        // A backslash takes the next character literally, so "a\"b" gives a"b.
        if (rest[k] == '\\' && k + 1 < rest.size()) ++k;
        out += rest[k];
      }
      return out;
    }
    // An unquoted value ends at a blank, CR or '#', so "password Secret1 # note" gives Secret1.
    return rest.substr(0, rest.find_first_of(" \t\r#"));
  }
  return "";
}

}  // namespace

std::string standinExecutable() { return KLT_STANDIN_EXECUTABLE; }
std::string odbcSysIniDir() { return KLT_ODBCSYSINI_DIR; }

Standin::~Standin() {
  stop();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

// The folder is made once per object, and later starts reuse it.
bool Standin::makeDir() {
  if (!dir_.empty()) return true;
  // Under TMPDIR when it is set, as every temporary folder of the tests.
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "klt-standin-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the path it created.
  if (ec || ::mkdtemp(pattern.data()) == nullptr) return false;
  dir_ = pattern;
  return true;
}

bool Standin::start(const std::string& scenarioText, const std::string& address) {
  // Stopping first reaps any running child before pid_ is replaced.
  stop();
  if (!makeDir()) return false;
  std::string scenarioPath = dir_ + "/scenario.txt";
  std::ofstream(scenarioPath) << scenarioText;
  std::string fixed = scenarioPassword(scenarioText);
  // The scenario's password comes first, then the one from usePassword, then a fresh random one.
  password_ = !fixed.empty()             ? fixed
              : !chosenPassword_.empty() ? chosenPassword_
                                         : randomPassword();
  return startWith({"--scenario", scenarioPath}, address);
}

bool Standin::startDemo(const std::string& address) {
  stop();
  if (!makeDir()) return false;
  password_ = randomPassword();
  return startWith({"--demo"}, address);
}

bool Standin::startWith(const std::vector<std::string>& modeArgs, const std::string& address) {
  eventLog_ = dir_ + "/events.jsonl";
  stderrPath_ = dir_ + "/stderr.txt";
  // A random address can collide with another test's; a fixed one is tried once.
  int attempts = address.empty() ? 20 : 1;
  for (int i = 0; i < attempts; ++i) {
    std::string a = address.empty() ? randomLoopback() : address;
    if (launch(modeArgs, a)) return true;
    if (readFile(stderrPath_).find("cannot bind") == std::string::npos) break;
  }
  std::cerr << "sqlserver-standin did not start: " << readFile(stderrPath_) << "\n";
  return false;
}

bool Standin::launch(const std::vector<std::string>& modeArgs, const std::string& address) {
  std::string stdoutPath = dir_ + "/stdout.txt";
  // The arguments are built before the fork, and argv points into these strings, which stay alive
  // in the child until execv.
  std::vector<std::string> args = {standinExecutable(), "--address", address, "--port", "1433",
                                   "--event-log",       eventLog_};
  args.insert(args.end(), modeArgs.begin(), modeArgs.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // If a file cannot be opened, the child keeps the parent's stream for it.
    int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) ::dup2(out, STDOUT_FILENO);
    if (err >= 0) ::dup2(err, STDERR_FILENO);
    ::setenv("MSSQL_SA_PASSWORD", password_.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  const std::string expected = "listening on " + address + ":1433";
  auto deadline = Clock::now() + std::chrono::seconds(10);
  // Polls every 10 ms for up to 10 s; pid_ and address_ are set only on success.
  while (Clock::now() < deadline) {
    if (readFile(stdoutPath).find(expected) != std::string::npos) {
      pid_ = child;
      address_ = address;
      return true;
    }
    int status = 0;
    // The child has already exited, for example after failing to bind, and this call reaps it.
    if (::waitpid(child, &status, WNOHANG) == child) return false;  // e.g. address in use
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Reached only after the timeout, once the child has been killed and reaped.
  return false;
}

void Standin::stop() {
  // When nothing is running, exitCode_ keeps its last value.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  // waitpid returns 0 while the child still runs; after 5 s the child is killed and then waited
  // for without WNOHANG.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child killed by SIGKILL (9) gives 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = -1;
}

std::vector<std::string> Standin::events() const {
  std::vector<std::string> lines;
  std::ifstream in(eventLog_);
  std::string line;
  // A line still being written has no newline yet: leave it for the next read.
  while (std::getline(in, line)) {
    // getline sets eof only for a final line that has no newline.
    if (!in.eof()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Standin::eventsOf(const std::string& type) const {
  std::vector<std::string> out;
  for (std::string& line : events()) {
    if (jsonField(line, "event") == type) out.push_back(std::move(line));
  }
  return out;
}

// Counts opens minus closes among the complete lines read so far.
int Standin::openConnections() const {
  int open = 0;
  for (const std::string& line : events()) {
    std::string type = jsonField(line, "event");
    if (type == "open") ++open;
    if (type == "close") --open;
  }
  return open;
}

std::string Standin::lastState() const {
  auto states = eventsOf("state");
  // Empty when no state line has been written yet.
  return states.empty() ? "" : states.back();
}

// The condition is checked before the deadline, so a timeoutMs of 0 still tests once.
bool Standin::waitForOpenConnections(int n, int timeoutMs) const {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (openConnections() == n) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool Standin::waitForEvents(const std::string& type, std::size_t count, int timeoutMs) const {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // More events than count also succeed.
    if (eventsOf(type).size() >= count) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Standin::odbcConnectionString(const std::string& database) const {
  return odbcConnectionString(database, password_);
}

std::string Standin::odbcConnectionString(const std::string& database,
                                          const std::string& password) const {
  // The password is inserted verbatim, and address_ stays empty until a start succeeds.
  return "driver={SQL Server};server=" + address_ + ";database=" + database +
         ";uid=sa;pwd=" + password + ";Port=1433;TDS_Version=7.4";
}

}  // namespace testsupport
