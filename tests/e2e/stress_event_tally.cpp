#include "stress_event_tally.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "standin.h"

namespace e2e {

void EventTally::update() {
  std::ifstream in(path_, std::ios::binary);
  in.seekg(offset_);
  std::string line;
  // A line without its newline is still being written: it is read next time.
  while (std::getline(in, line) && !in.eof()) {
    // The +1 counts the newline that getline drops, so offset_ lands on the start of the next line
    // and a later update() reads no line twice.
    offset_ += static_cast<std::int64_t>(line.size()) + 1;
    const std::string event = testsupport::jsonField(line, "event");
    if (event == "open") ++opens_;
    if (event == "close") ++closes_;
    if (event == "login") {
      ++(testsupport::jsonField(line, "outcome") == "ok" ? loginsOk_ : loginsFailed_);
    }
  }
}

bool EventTally::waitForOpen(int n, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    update();
    if (open() == n) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace e2e
