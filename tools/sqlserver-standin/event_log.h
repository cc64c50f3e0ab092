// The JSON-lines event log that tests read: one object a line, flushed as written, so a
// reader sees every event that has happened. Passwords never reach it.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "json.h"

namespace standin {

class EventLog {
 public:
  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Truncates the file. Without a file, events are dropped.
  bool open(const std::string& path);
  // Adds "ms" (milliseconds since start) and writes the line.
  void write(JsonObject event);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace standin
