/*
 * Writes the input to a temporary file, runs tsql through the shell with that file as standard
 * input, gathers stdout and stderr, and deletes the file afterwards.
 */
#include "tsql_client.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace standintest {

TsqlRun runTsql(const testsupport::Standin& db, const std::string& input,
                const std::string& password, const std::string& extraArgs) {
  char path[] = "/tmp/klt-tsql-XXXXXX";
  const int fd = ::mkstemp(path);
  // If no temporary file can be made, the result keeps exit code -1 and empty output.
  if (fd < 0) return {};
  ::close(fd);
  std::ofstream(path) << input;
  const std::string cmd = "timeout 30 tsql -H " + db.address() + " -p " +
                          std::to_string(testsupport::Standin::port()) + " -U sa -P " + password +
                          " " + extraArgs + " < " + path + " 2>&1";
  TsqlRun run;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
    const int status = ::pclose(p);
    // A shell ended by a signal reports -1 instead of an exit code.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::unlink(path);
  return run;
}

}  // namespace standintest
