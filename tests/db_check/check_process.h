// Runs kestrun-db-check as a child process with an environment of its own (nothing of
// the caller's, so no real settings are read) and its output in a file.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace dbchecktest {

class CheckProcess {
 public:
  CheckProcess();
  ~CheckProcess();  // kills a child still running, removes the output folder
  CheckProcess(const CheckProcess&) = delete;
  CheckProcess& operator=(const CheckProcess&) = delete;

  // `environment`: NAME=value entries, added to HOME and XDG_CONFIG_HOME (an empty folder).
  bool start(const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment);
  // The exit code (128 + signal when killed by one); -1 when it has not ended in time.
  int wait(int timeoutMs = 60000);
  void signal(int number) const;
  // Standard output and error so far, interleaved as written.
  std::string output() const;
  std::vector<std::string> lines() const;

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

// Runs to the end: exit code and output.
struct Finished {
  int exitCode = -1;
  std::string output;
};
Finished runCheck(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, int timeoutMs = 60000);

}  // namespace dbchecktest
