#pragma once
// The check's output: one line per check ("PASS name  what it saw", "FAIL ...", "SKIP ..."),
// other lines as they come, and the summary. Lines are written whole and flushed at once,
// from the checks' thread or from the interrupt's; once the interrupt has silenced the
// log, only the interrupt's own lines (written with `always`) still appear.
#include <cstdio>
#include <string>

#include "platform/critical_section.h"

namespace dbcheck {

enum class Always { no, yes };

class CheckLog {
 public:
  explicit CheckLog(std::FILE* out) : out_(out) {}
  CheckLog(const CheckLog&) = delete;
  CheckLog& operator=(const CheckLog&) = delete;

  void line(const std::string& text, Always always = Always::no);
  void result(const char* check, bool passed, const std::string& seen, Always always = Always::no);
  void skipped(const char* check, const std::string& why);
  // From now on only lines written with Always::yes appear.
  void silence();

  // "N of M checks passed" with the failed and skipped ones named; `ending` is added.
  void summary(const std::string& ending = {}, Always always = Always::no);
  bool allPassed();

 private:
  void write(const std::string& text, Always always);

  platform::CriticalSection lock_;
  std::FILE* out_;
  bool silenced_ = false;
  int passed_ = 0;
  std::string failed_;
  std::string skipped_;
  int failedCount_ = 0;
  int skippedCount_ = 0;
};

}  // namespace dbcheck
