/*
 * Appends each event as one JSON line stamped with milliseconds since the log object was
 * constructed, taking the mutex only for the file check and the write, and flushing every line.
 */
#include "event_log.h"

namespace standin {

EventLog::~EventLog() {
  if (file_) std::fclose(file_);
}

bool EventLog::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void EventLog::write(JsonObject event) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start_)
                .count();
  std::string line = event.num("ms", ms).text() + "\n";
  std::lock_guard lock(mutex_);
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace standin
