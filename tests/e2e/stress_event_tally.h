#pragma once
// Counts in the stand-in's event log, read on from where the last look
// stopped: a run of thousands of connections would make every full re-read of
// the log (as Standin::openConnections does) slower than the run itself.
#include <cstdint>
#include <string>

namespace e2e {

class EventTally {
 public:
  explicit EventTally(std::string eventLogPath) : path_(std::move(eventLogPath)) {}

  // Reads the lines written since the last call.
  void update();
  // Polls until the stand-in holds exactly `n` connections open; false after timeoutMs.
  bool waitForOpen(int n, int timeoutMs = 10000);

  int open() const { return opens_ - closes_; }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  int loginsOk() const { return loginsOk_; }
  int loginsFailed() const { return loginsFailed_; }

 private:
  std::string path_;
  std::int64_t offset_ = 0;
  int opens_ = 0;
  int closes_ = 0;
  int loginsOk_ = 0;
  int loginsFailed_ = 0;
};

}  // namespace e2e
