/*
 * Spawns the tool with a given environment, pipes its stderr back, discards its stdout, and
 * collects stderr until the pipe closes or the timeout passes. The child is then reaped, or killed
 * once the deadline is reached. Only a clean exit whose output holds a complete marker line yields
 * a time: the marker's steady-clock reading minus the reading taken just before the spawn.
 */
#include "shown_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kMarker = "window shown, steady clock ";

long long nanoseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The steady-clock reading in the marker line, or -1 while there is none.
long long shownAt(const std::string& output) {
  const auto at = output.find(kMarker);
  // Requiring the newline after the marker keeps a number that is only partly read from being
  // parsed.
  if (at == std::string::npos || output.find('\n', at) == std::string::npos) return -1;
  return std::strtoll(output.c_str() + at + std::char_traits<char>::length(kMarker), nullptr, 10);
}

int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Launch launchUntilShown(const std::string& tool, const std::vector<std::string>& environment,
                        int timeoutMs) {
  Launch result;
  int fds[2];
  // O_CLOEXEC keeps the read end out of the child. The write end still reaches the child's stderr
  // through the dup2 action, because the duplicate does not inherit the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(tool.c_str()), nullptr};

  pid_t pid = -1;
  const auto start = Clock::now();
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read sees end-of-file once the child's stderr closes.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    result.output = "could not start " + tool;
    return result;
  }

  // Read stderr to its end (the tool quits after the report), within the timeout.
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  char buffer[4096];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    // Each poll waits only for the time left. A timeout, an error or end-of-file ends reading and
    // keeps whatever has arrived.
    if (poll(&p, 1, remainingMs(deadline)) <= 0) break;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // Checks for the exit every millisecond until the same deadline. After the deadline the child is
  // killed and msToShown stays -1.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (remainingMs(deadline) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.output += "\n(killed after the timeout)";
      return result;
    }
    usleep(1000);
  }
  const long long shown = shownAt(result.output);
  if (shown > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    // Both values are steady-clock nanoseconds. For example, a marker of 5000000000 and a start of
    // 4880000000 give 120.0 ms.
    result.msToShown = static_cast<double>(shown - nanoseconds(start)) / 1e6;
  }
  return result;
}

}  // namespace bench
