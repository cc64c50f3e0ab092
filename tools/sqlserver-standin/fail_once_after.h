// The fail-once-after fault: one statement fails, the first containing `match` after a
// statement containing `after` was sent, whichever connections the two come on.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace standin {

class FailOnceAfter {
 public:
  FailOnceAfter(std::string after, std::string match)
      : after_(std::move(after)), match_(std::move(match)) {}
  FailOnceAfter(const FailOnceAfter&) = delete;
  FailOnceAfter& operator=(const FailOnceAfter&) = delete;

  // Called with every statement before it runs, from any connection's thread: true for
  // the one that is to fail.
  bool fails(std::string_view statement);

 private:
  enum class Stage { kWaiting, kArmed, kSpent };

  const std::string after_;
  const std::string match_;
  std::mutex mutex_;
  Stage stage_ = Stage::kWaiting;
};

}  // namespace standin
