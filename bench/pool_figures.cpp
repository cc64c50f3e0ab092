// What the pool costs, measured side by side in one run against the SQL
// Server stand-in's demo database: connect of 100 connections through the
// whole stack against a bare SQLDriverConnectW loop with the same string; the
// size report and connect's 5050 CursorLocation writes as shares of connect;
// resident memory per pooled connection on both paths. Prints figures and
// ratios; asserts nothing.
//
//   klt_pool_figures [rounds]   (default 31; bench/run-figures.sh builds and runs it)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "cursor_writes.h"
#include "measure.h"
#include "odbc_db/connection.h"
#include "pool_memory.h"
#include "raw_connections.h"
#include "size_report_run.h"
#include "standin.h"
#include "target.h"

namespace {

using namespace bench;

// Connections each connect opens; the raw loop and the replay open the same number.
constexpr int kPooled = rg_ShuJuKu_ODBCShuJuKu::kConnectCount;
// The first report of a round goes to firstReport, the other four to laterReports.
constexpr int kReportsPerRound = 5;
constexpr int kHotRotations = 50;
// Each memory figure is the median of this many child measurements per path.
constexpr int kMemorySamples = 3;

// Each vector and Series gets one sample per round, except stackKiB and rawKiB, which get
// kMemorySamples each.
struct Figures {
  Series connect, raw, firstReport, laterReports;
  std::vector<double> writesMs, replayWholeMs, writeMicros, hotWriteMicros;
  std::vector<double> stackKiB, rawKiB;
};

// connect, then the report as the window runs it after connecting, then the
// writes in a hot loop on the full pool.
bool connectRound(const Target& t, Figures& f) {
  rg_ShuJuKu_ODBCShuJuKu db;
  // A connect that does not return 1 ends the round before any report is timed.
  if (!f.connect.time([&] { return db.connect(t.server, t.database, t.user, t.password) == 1; })) {
    return false;
  }
  SizeReportRun report(db);
  for (int i = 0; i < kReportsPerRound; ++i) {
    Series& into = i == 0 ? f.firstReport : f.laterReports;
    if (!into.time([&] { return report.run(); })) return false;
  }
  // Runs on the full pool left by connect, so 50 rotations make 50 × 100 = 5000 writes; wallMs ×
  // 1000 divided by them gives microseconds per write.
  const CursorWrites hot = rotateRepeatedly(db, kHotRotations);
  f.hotWriteMicros.push_back(hot.wallMs * 1000 / hot.writes);
  db.closeAll();
  return true;
}

bool rawRound(const Target& t, Figures& f) {
  // Built outside the timed lambda, so only the 100 opens are timed, not the string's
  // construction.
  const Text s = t.driverString();
  RawConnections connections;
  return f.raw.time([&] { return connections.open(s, kPooled); });
}

bool replayRound(const Target& t, Figures& f) {
  rg_ShuJuKu_ODBCShuJuKu db;
  CursorWrites w;
  const bool ok = replayConnect(db, t, kPooled, w);
  db.closeAll();
  // A replay on an empty pool must count 100 × 101 / 2 = 5050 writes; any other count fails the
  // round, as a failed open does.
  if (!ok || w.writes != kPooled * (kPooled + 1) / 2) return false;
  f.writesMs.push_back(w.wallMs);
  f.replayWholeMs.push_back(w.wholeWallMs);
  f.writeMicros.push_back(w.wallMs * 1000 / w.writes);
  return true;
}

// Three columns: wall median, wall minimum, client CPU median ("-" for NaN).
void printRow(const char* label, double a, double b, double c, const char* unit) {
  // The unit follows each of the first two figures; a NaN third figure prints a dash in its place.
  std::printf("  %-46s %9.2f %-3s %9.2f %-3s", label, a, unit, b, unit);
  if (!std::isnan(c)) {
    std::printf(" %9.2f %s\n", c, unit);
  } else {
    std::printf(" %9s\n", "-");
  }
}

void printTimes(const char* label, const Series& s) {
  printRow(label, median(s.wall), least(s.wall), median(s.cpu), "ms");
}

void printShare(const char* label, const Series& part, const Series& whole) {
  // Medians and minima are divided separately, so each percentage compares like with like even
  // though part and whole come from different runs.
  printRow(label, 100 * median(part.wall) / median(whole.wall),
           100 * least(part.wall) / least(whole.wall), 100 * median(part.cpu) / median(whole.cpu),
           "%");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  setenv("ODBCSYSINI", testsupport::odbcSysIniDir().c_str(), 0);

  testsupport::Standin server;
  if (!server.startDemo()) {
    std::fprintf(stderr, "the SQL Server stand-in did not start\n");
    return 1;
  }
  const Target target{text::fromUtf8(server.address()), u"Maroveldb", u"sa",
                      text::fromUtf8(server.password())};
  auto settle = [&] { return server.waitForOpenConnections(0, 10000); };

  Figures f;
  // Memory first, in children, before this process touches ODBC.
  for (int i = 0; i < kMemorySamples; ++i) {
    f.stackKiB.push_back(kibPerConnection(target, Path::stack, kPooled));
    settle();
    f.rawKiB.push_back(kibPerConnection(target, Path::raw, kPooled));
    settle();
  }

  // One connection per path here, so loading the driver is not charged to the first round of
  // either.
  warmUpStack(target);
  warmUpRaw(target);
  const std::function<bool(const Target&, Figures&)> jobs[] = {connectRound, rawRound, replayRound};
  const char* names[] = {"connect", "raw loop", "replayed connect"};
  for (int r = 0; r < rounds; ++r) {
    // Rotate the order so that no path always follows the same one.
    for (int j = 0; j < 3; ++j) {
      // Round 0 runs connect, raw, replay; round 1 raw, replay, connect; round 2 replay, connect,
      // raw; then the cycle repeats.
      const int job = (r + j) % 3;
      if (!jobs[job](target, f)) {
        std::fprintf(stderr, "%s failed in round %d\n", names[job], r + 1);
        return 1;
      }
      if (!settle()) {
        std::fprintf(stderr, "the stand-in still counts open connections after %s\n", names[job]);
        return 1;
      }
    }
  }

  std::printf("Pool: %d connections per connect, stand-in demo database at %s:1433, %d rounds\n",
              kPooled, server.address().c_str(), rounds);
  std::printf("  %-46s %13s %13s %17s\n", "", "wall median", "wall min", "client CPU median");
  printTimes("connect, whole stack", f.connect);
  printTimes("raw SQLDriverConnectW loop, same string", f.raw);
  // Ratios of medians and of minima, printed with an x unit instead of ms.
  printRow("  ratio connect / raw", median(f.connect.wall) / median(f.raw.wall),
           least(f.connect.wall) / least(f.raw.wall), median(f.connect.cpu) / median(f.raw.cpu),
           "x");
  printTimes("report (reportSizes), first after connect", f.firstReport);
  printShare("  share of connect", f.firstReport, f.connect);
  char label[64];
  std::snprintf(label, sizeof label, "report again, same pool (%d per round)",
                kReportsPerRound - 1);
  printTimes(label, f.laterReports);
  printShare("  share of connect", f.laterReports, f.connect);
  std::snprintf(label, sizeof label, "%d CursorLocation writes (connect replayed)",
                kPooled * (kPooled + 1) / 2);
  // The write times have no CPU figure: each rotation is far shorter than a millisecond and is
  // timed on the wall clock only.
  const double noCpu = std::numeric_limits<double>::quiet_NaN();
  printRow(label, median(f.writesMs), least(f.writesMs), noCpu, "ms");
  printRow("  share of connect", 100 * median(f.writesMs) / median(f.connect.wall),
           100 * least(f.writesMs) / least(f.connect.wall), noCpu, "%");
  // Both per-write figures are medians over rounds of wall-clock microseconds, the replayed ones
  // and the hot ones.
  std::printf("  %-46s %9.3f us  (median; %.3f us in a hot loop of %d rotations)\n", "  per write",
              median(f.writeMicros), median(f.hotWriteMicros), kHotRotations);
  std::printf("  %-46s %9.2f ms  (wall median, opens and writes)\n", "replayed connect, whole",
              median(f.replayWholeMs));

  // The overhead is kept in milliseconds; × 1000 prints it in microseconds.
  std::printf("  (client CPU: this process, clock reads of %.1f us per interval subtracted)\n",
              emptyIntervalCpuMilliseconds() * 1000);

  std::printf("Resident memory per pooled connection (%d held; median of %d fresh processes)\n",
              kPooled, kMemorySamples);
  const double stackKiB = median(f.stackKiB), rawKiB = median(f.rawKiB);
  std::printf("  %-46s %9.1f KiB\n", "whole stack", stackKiB);
  std::printf("  %-46s %9.1f KiB\n", "raw loop", rawKiB);
  // A nonpositive sample is taken as a failed open, so the run exits with 1 after the timing
  // figures have already been printed.
  if (least(f.stackKiB) > 0 && least(f.rawKiB) > 0) {
    std::printf("  %-46s %9.2f x\n", "  ratio stack / raw", stackKiB / rawKiB);
  } else {
    std::printf("  a connection failed to open while memory was measured\n");
    return 1;
  }
  return 0;
}
