/*
 * Writes check results and free lines to one stream under a single lock. It counts passes,
 * failures and skips, and collects the failed and skipped names for the summary. Each public
 * method takes `lock_` and then calls `write`, which does not lock and must be called with `lock_`
 * held. Once silenced, `write` drops every line not marked Always::yes.
 */
#include "db_check/check_log.h"

namespace dbcheck {
namespace {

constexpr int kNameWidth = 22;

// Names shorter than kNameWidth are padded with spaces so that the text after them lines up;
// longer names are kept whole.
std::string padded(const char* name) {
  std::string s(name);
  if (s.size() < kNameWidth) s.resize(kNameWidth, ' ');
  return s;
}

void addName(std::string& list, const char* name) {
  if (!list.empty()) list += ", ";
  list += name;
}

}  // namespace

void CheckLog::write(const std::string& text, Always always) {
  if (silenced_ && always == Always::no) return;
  std::fputs(text.c_str(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

void CheckLog::line(const std::string& text, Always always) {
  platform::CriticalSectionLock hold(lock_);
  write(text, always);
}

void CheckLog::result(const char* check, bool passed, const std::string& seen, Always always) {
  platform::CriticalSectionLock hold(lock_);
  // Silenced results are not counted either, so a later summary counts only what came before
  // silence() plus Always::yes results.
  if (silenced_ && always == Always::no) return;
  if (passed) {
    ++passed_;
  } else {
    ++failedCount_;
    addName(failed_, check);
  }
  write(std::string(passed ? "PASS " : "FAIL ") + padded(check) + seen, always);
}

void CheckLog::skipped(const char* check, const std::string& why) {
  platform::CriticalSectionLock hold(lock_);
  // After silence(), skips are neither counted nor written, since this method has no Always
  // parameter.
  if (silenced_) return;
  ++skippedCount_;
  addName(skipped_, check);
  write("SKIP " + padded(check) + why, Always::no);
}

void CheckLog::silence() {
  platform::CriticalSectionLock hold(lock_);
  silenced_ = true;
}

void CheckLog::summary(const std::string& ending, Always always) {
  platform::CriticalSectionLock hold(lock_);
  const int total = passed_ + failedCount_ + skippedCount_;
  std::string text = std::to_string(passed_) + " of " + std::to_string(total) + " checks passed";
  if (failedCount_ > 0) text += "; failed: " + failed_;
  if (skippedCount_ > 0) text += "; not run: " + skipped_;
  write(text + ending, always);
}

bool CheckLog::allPassed() {
  platform::CriticalSectionLock hold(lock_);
  // A run with no passing check counts as failed, even when nothing failed.
  return failedCount_ == 0 && skippedCount_ == 0 && passed_ > 0;
}

}  // namespace dbcheck
