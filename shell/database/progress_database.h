#pragma once
// The database operations of a step with what the window shows meanwhile:
// each call first tells the step's progress what is running, then goes to
// the database unchanged, so the workflow stays as it is and no line of the
// list changes. As the pool's connect observer it counts the logins and
// stops them once the window asks for it (closed during 系统初始化).
#include <string_view>

#include "odbc_db/connect_observer.h"
#include "workflow/database_operations.h"

// Where a step's progress goes: the window's title label, on its own thread.
class StepProgress {
 public:
  virtual ~StepProgress() = default;
  // Any thread: shows `cue` in place of the title while the step runs.
  virtual void showProgress(const Text& cue) = 0;
  // Any thread: true once the logins still to come should not be made.
  virtual bool loginsStopped() = 0;
};

namespace progress_texts {
// "正在连接 37/100…": logins opened of those connect makes.
inline constexpr std::u16string_view kConnectingPrefix = u"正在连接 ";
inline constexpr std::u16string_view kCueEnd = u"…";
inline constexpr std::u16string_view kCleaning = u"正在清理日志…";
inline constexpr std::u16string_view kRestoringFull = u"正在恢复完整恢复模式…";
inline constexpr std::u16string_view kReadingSizes = u"正在读取文件大小…";
}  // namespace progress_texts

class ProgressDatabase final : public DatabaseOperations, public ConnectObserver {
 public:
  ProgressDatabase(DatabaseOperations& database, StepProgress& progress)
      : database_(database), progress_(progress) {}

  // Shows "正在连接 0/<total>…" before the first login.
  int32_t connect(const Text& server, const Text& database, const Text& user,
                  const Text& password) override;
  // Shows "正在读取文件大小…" (the workflow's one query is the size report).
  int32_t query(const Text& statement) override;
  // Shows "正在恢复完整恢复模式…" for the restore after a failed batch,
  // "正在清理日志…" for any other statement (the cleanup batch).
  int32_t execute(const Text& statement) override;
  int32_t close() override { return database_.close(); }
  int32_t moveFirst() override { return database_.moveFirst(); }
  int32_t moveNext() override { return database_.moveNext(); }
  Text fieldText(const Text& name) override { return database_.fieldText(name); }
  int64_t fieldInteger(const Text& name) override { return database_.fieldInteger(name); }
  std::vector<ServerMessage> lastMessages() override { return database_.lastMessages(); }
  bool lastShrinkRow(int64_t& currentPages, int64_t& estimatedPages) override {
    return database_.lastShrinkRow(currentPages, estimatedPages);
  }

  // Shows "正在连接 <done>/<total>…"; answers false once the logins are stopped.
  bool loginOpened(int32_t done, int32_t total) override;

  static Text connectingCue(int32_t done, int32_t total);

 private:
  DatabaseOperations& database_;
  StepProgress& progress_;
};
