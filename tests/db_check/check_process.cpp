#include "check_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace dbchecktest {

CheckProcess::CheckProcess() {
  std::string pattern = (std::filesystem::temp_directory_path() / "klt-db-check-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
}

CheckProcess::~CheckProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

bool CheckProcess::start(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
  if (dir_.empty()) return false;
  std::vector<std::string> env = {"HOME=" + dir_, "XDG_CONFIG_HOME=" + dir_};
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<std::string> args = {KLT_DB_CHECK_EXECUTABLE};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::string out = dir_ + "/output";
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return true;
}

int CheckProcess::wait(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

void CheckProcess::signal(int number) const {
  if (pid_ > 0) ::kill(pid_, number);
}

std::string CheckProcess::output() const {
  std::ifstream in(dir_ + "/output");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> CheckProcess::lines() const {
  std::istringstream in(output());
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

Finished runCheck(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, int timeoutMs) {
  CheckProcess process;
  Finished finished;
  if (!process.start(arguments, environment)) return finished;
  finished.exitCode = process.wait(timeoutMs);
  finished.output = process.output();
  return finished;
}

}  // namespace dbchecktest
