/*
 * Measures the resident memory each connection adds, on either the pool's stack or the bare ODBC
 * loop, inside a forked child so that the parent's heap stays untouched. The child warms its path
 * up, reads resident memory before and after opening the connections, and sends the per-connection
 * figure as one double through a pipe. The parent reads that figure, reaps the child and returns
 * it, or -1 on any failure.
 */
#include "pool_memory.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "odbc_db/connection.h"
#include "raw_connections.h"

namespace bench {
namespace {

// The second field of /proc/self/statm is resident pages, turned into KiB with the page size: 3000
// pages of 4096 bytes give 12000 KiB. Returns -1 when the file or its two fields cannot be read.
long residentKiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long size = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

double measureHere(const Target& t, Path path, int connections) {
  if (path == Path::stack) {
    warmUpStack(t);
    rg_ShuJuKu_ODBCShuJuKu db;
    const long before = residentKiB();
    // Both checks must hold, or the difference would not be a per-connection figure: the connect
    // must return 1 and the pool must hold exactly the requested count.
    if (db.connect(t.server, t.database, t.user, t.password) != 1 ||
        db.pooledCount() != connections) {
      return -1;
    }
    // The second reading is taken while db still holds its connections. For example, 4000 KiB more
    // over 100 connections gives 40.0 KiB each.
    return static_cast<double>(residentKiB() - before) / connections;
  }
  warmUpRaw(t);
  RawConnections raw;
  const long before = residentKiB();
  if (!raw.open(t.driverString(), connections)) return -1;
  return static_cast<double>(residentKiB() - before) / connections;
}

}  // namespace

double kibPerConnection(const Target& t, Path path, int connections) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const double perConnection = measureHere(t, path, connections);
    const ssize_t written = write(fds[1], &perConnection, sizeof perConnection);
    _exit(written == sizeof perConnection ? 0 : 1);  // no destructors: the parent owns the server
  }
  close(fds[1]);
  double perConnection = -1;
  // A failed fork, or a short read from a child that ended before writing, leaves -1.
  if (pid < 0 || read(fds[0], &perConnection, sizeof perConnection) != sizeof perConnection) {
    perConnection = -1;
  }
  close(fds[0]);
  // Reaping the child keeps it from lingering as a zombie.
  if (pid > 0) waitpid(pid, nullptr, 0);
  return perConnection;
}

}  // namespace bench
