// What the pool's connect costs over the driver's own work: one connect of
// rg_ShuJuKu_ODBCShuJuKu (100 connections through the automation layer and
// the odbc object model) against a bare loop of 100 SQLDriverConnectW calls
// with the very string the model hands the driver, both against the SQL
// Server stand-in. Prints times, resident memory per pooled connection and
// the ratios; asserts nothing.
//
//   bench/run-connect-bench.sh [rounds]   (builds klt_connect_bench and runs it; 15 rounds)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "odbc_db/automation/automation.h"
#include "odbc_db/connection.h"
#include "odbc_db/odbc_model/connection_string.h"
#include "raw_connections.h"
#include "standin.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPooled = rg_ShuJuKu_ODBCShuJuKu::kConnectCount;

struct Target {
  Text server, database, user, password;
  Text poolString() const {
    return rg_ShuJuKu_ODBCShuJuKu::buildConnectionString(server, database, user, password);
  }
  // The string that reaches SQLDriverConnectW through the object model.
  Text driverString() const {
    Text out;
    odbcmodel::driverConnectionString(poolString(), u"", u"", out);
    return out;
  }
};

long residentKiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long size = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One warm-up connection on the measured path, so that loading the driver
// and first-use allocations are not counted as the pool's.
void warmUpStack(const Target& t) {
  ComRef c;
  automation::createObject(u"ADODB.Connection", c);
  automation::callMethod(c, u"Open",
                         {FieldValue::text(t.poolString()), FieldValue::text(u""),
                          FieldValue::text(u""), FieldValue::int32(-1)});
  automation::callMethod(c, u"Close", {});
}

void warmUpRaw(const Target& t) {
  RawConnections raw;
  raw.open(t.driverString(), 1);
}

// Resident memory per connection while 100 are held, measured in a child
// process so that each path starts from the same untouched heap.
double kibPerConnection(const Target& t, bool stack) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    double perConnection = -1;
    if (stack) {
      warmUpStack(t);
      rg_ShuJuKu_ODBCShuJuKu db;
      const long before = residentKiB();
      if (db.connect(t.server, t.database, t.user, t.password) == 1) {
        perConnection = static_cast<double>(residentKiB() - before) / kPooled;
      }
    } else {
      warmUpRaw(t);
      RawConnections raw;
      const long before = residentKiB();
      if (raw.open(t.driverString(), kPooled)) {
        perConnection = static_cast<double>(residentKiB() - before) / kPooled;
      }
    }
    const ssize_t written = write(fds[1], &perConnection, sizeof perConnection);
    _exit(written == sizeof perConnection ? 0 : 1);  // no destructors: the parent owns the server
  }
  close(fds[1]);
  double perConnection = -1;
  if (pid < 0 || read(fds[0], &perConnection, sizeof perConnection) != sizeof perConnection) {
    perConnection = -1;
  }
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return perConnection;
}

// This process's CPU time (user + system): less disturbed by a busy machine
// than the wall clock, and the server's share is not in it.
double cpuMilliseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

struct Sample {
  double wallMs;
  double cpuMs;
};

// Times one run of `connectAll`, which answers whether every connection opened.
template <class F>
bool timed(F connectAll, std::vector<Sample>& samples) {
  const double cpuStart = cpuMilliseconds();
  const auto start = Clock::now();
  const bool ok = connectAll();
  samples.push_back({millisecondsSince(start), cpuMilliseconds() - cpuStart});
  return ok;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  setenv("ODBCSYSINI", testsupport::odbcSysIniDir().c_str(), 0);

  testsupport::Standin server;
  if (!server.startDemo()) {
    std::fprintf(stderr, "the SQL Server stand-in did not start\n");
    return 1;
  }
  const Target target{text::fromUtf8(server.address()), u"Maroveldb", u"sa",
                      text::fromUtf8(server.password())};

  // Memory first, in children, before this process touches ODBC.
  const double stackKiB = kibPerConnection(target, true);
  server.waitForOpenConnections(0, 10000);
  const double rawKiB = kibPerConnection(target, false);
  server.waitForOpenConnections(0, 10000);

  warmUpStack(target);
  warmUpRaw(target);
  std::vector<Sample> stack, raw;
  for (int r = 0; r < rounds; ++r) {
    // Alternate the order so neither path always meets a freshly idle server.
    for (int which = 0; which < 2; ++which) {
      bool ok = true;
      if ((which == 0) == (r % 2 == 0)) {
        rg_ShuJuKu_ODBCShuJuKu db;
        ok = timed(
            [&] {
              return db.connect(target.server, target.database, target.user, target.password) == 1;
            },
            stack);
        db.closeAll();
      } else {
        RawConnections connections;
        ok = timed([&] { return connections.open(target.driverString(), kPooled); }, raw);
      }
      if (!ok) {
        std::fprintf(stderr, "a connection failed to open\n");
        return 1;
      }
      server.waitForOpenConnections(0, 10000);
    }
  }

  auto column = [](const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : samples) v.push_back(s.*field);
    return v;
  };
  const auto stackWall = column(stack, &Sample::wallMs), rawWall = column(raw, &Sample::wallMs);
  const auto stackCpu = column(stack, &Sample::cpuMs), rawCpu = column(raw, &Sample::cpuMs);
  auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };

  std::printf("connect of %d pooled connections, stand-in at %s:1433, %d rounds each\n", kPooled,
              server.address().c_str(), rounds);
  std::printf("                                   wall median   wall min   client CPU median\n");
  std::printf("  whole stack (connect)           %9.1f ms %8.1f ms %12.1f ms\n", median(stackWall),
              least(stackWall), median(stackCpu));
  std::printf("  raw SQLDriverConnectW loop      %9.1f ms %8.1f ms %12.1f ms\n", median(rawWall),
              least(rawWall), median(rawCpu));
  std::printf("  ratio stack / raw               %9.2f    %8.2f    %12.2f\n",
              median(stackWall) / median(rawWall), least(stackWall) / least(rawWall),
              median(stackCpu) / median(rawCpu));
  std::printf("resident memory per pooled connection (100 held, each path in a fresh process)\n");
  std::printf("  whole stack  %8.1f KiB\n", stackKiB);
  std::printf("  raw loop     %8.1f KiB\n", rawKiB);
  if (stackKiB > 0 && rawKiB > 0) std::printf("  ratio stack / raw  %6.2f\n", stackKiB / rawKiB);
  return 0;
}
