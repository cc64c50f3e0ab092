// sqlserver-standin: a TDS 7.4 server on a loopback address that stands in for SQL Server
// in tests and in the demo. See README.md for the command line and the scenario format.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "catalog.h"
#include "event_log.h"
#include "scenario.h"
#include "server.h"

namespace {

constexpr const char* kUsage =
    "usage: sqlserver-standin --address 127.x.y.z [--port 1433] (--scenario FILE | --demo)\n"
    "                         [--event-log FILE]\n"
    "The sa password comes from MSSQL_SA_PASSWORD unless the scenario sets one.\n";

struct Options {
  std::string address;
  int port = 1433;
  std::string scenarioFile;
  bool demo = false;
  std::string eventLog;
};

// Exit status 2 marks command-line and scenario errors; failures once startup is under way return
// 1.
int usageError(const std::string& message) {
  std::cerr << "sqlserver-standin: " << message << "\n" << kUsage;
  return 2;
}

// Returns false with an empty error for --help, which main prints to stdout with status 0. When an
// option repeats, its last value wins.
bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances i past the value so it is not read again as an option.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    const char* v = nullptr;
    if (arg == "--demo") {
      o.demo = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      error = "";
      return false;
    }
    // Only these four take a value; a stray word that is not an option lands here as unknown.
    if (arg != "--address" && arg != "--port" && arg != "--scenario" && arg != "--event-log") {
      error = "unknown option '" + arg + "'";
      return false;
    }
    if (!(v = value())) {
      error = arg + " needs a value";
      return false;
    }
    if (arg == "--address") {
      o.address = v;
    } else if (arg == "--port") {
      char* end = nullptr;
      long port = std::strtol(v, &end, 10);
      // strtol stops at the first non-digit, so "80x" leaves end on 'x' and is rejected. An empty
      // value and 0 are rejected too.
      if (*v == '\0' || *end != '\0' || port < 1 || port > 65535) {
        error = "bad port '" + std::string(v) + "'";
        return false;
      }
      o.port = static_cast<int>(port);
    } else if (arg == "--scenario") {
      o.scenarioFile = v;
    } else {
      o.eventLog = v;
    }
  }
  // Of the checks below, the second is true both when --demo and --scenario are given together and
  // when neither is.
  if (o.address.empty())
    error = "--address is required";
  else if (o.demo == !o.scenarioFile.empty())
    error = "give exactly one of --scenario and --demo";
  return error.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options opts;
  std::string error;
  if (!parseArgs(argc, argv, opts, error)) {
    if (error.empty()) {
      std::cout << kUsage;
      return 0;
    }
    return usageError(error);
  }

  standin::Scenario scenario;
  if (opts.demo) {
    scenario = standin::demoScenario();
  } else {
    std::ifstream in(opts.scenarioFile);
    if (!in) return usageError("cannot read scenario '" + opts.scenarioFile + "'");
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = standin::parseScenario(text.str());
    if (!parsed.scenario) return usageError(opts.scenarioFile + ": " + parsed.error);
    scenario = std::move(*parsed.scenario);
  }
  std::string password;
  if (scenario.password) {
    password = *scenario.password;
  } else if (const char* env = std::getenv("MSSQL_SA_PASSWORD")) {
    password = env;
  } else {
    return usageError("no sa password: set MSSQL_SA_PASSWORD or put one in the scenario");
  }

  // Signals are taken by sigwait below, never by the connection threads.
  sigset_t signals;
  // The mask is set here, before any thread is started, so the acceptor and any thread it creates
  // inherit it and the signals stay pending for sigwait.
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // With SIGPIPE ignored, writing to a client that has closed its socket fails with an error
  // instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  standin::EventLog log;
  standin::Catalog catalog(scenario.databases);
  standin::ServerState state{catalog, scenario, password, log};
  standin::Server server(state);
  // listen reports failure as a non-empty message and success as an empty one.
  if (std::string why = server.listen(opts.address, opts.port); !why.empty()) {
    std::cerr << "sqlserver-standin: " << why << "\n";
    return 1;
  }
  // Opened only once the address is ours, so a failed second instance leaves the log of
  // the one already running alone.
  if (!opts.eventLog.empty() && !log.open(opts.eventLog)) {
    std::cerr << "sqlserver-standin: cannot write event log '" << opts.eventLog << "'\n";
    return 1;
  }
  // Written after open so both startup events reach the file; without --event-log they are
  // dropped.
  log.write(standin::JsonObject()
                .str("event", "listening")
                .str("address", opts.address)
                .num("port", opts.port)
                .num("pid", getpid()));
  log.write(standin::JsonObject()
                .str("event", "state")
                .str("batch", "none")
                .raw("databases", catalog.stateJson()));
  std::cout << "listening on " << opts.address << ":" << opts.port << std::endl;
  if (opts.demo) {
    std::cout << "demo database Maroveldb; try: tsql -H " << opts.address << " -p " << opts.port
              << " -U sa -P \"$MSSQL_SA_PASSWORD\"" << std::endl;
  }

  // The acceptor runs on its own thread while main waits in sigwait; stop is called before join,
  // which then waits for run to return.
  std::thread acceptor([&] { server.run(); });
  int sig = 0;
  sigwait(&signals, &sig);
  server.stop();
  acceptor.join();
  // sig holds the number of whichever of SIGTERM or SIGINT ended the wait.
  log.write(standin::JsonObject().str("event", "stopped").num("signal", sig));
  return 0;
}
