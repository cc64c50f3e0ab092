// The progress a step shows: what each database call shows before it goes
// to the database unchanged, the login count, and the stop of the logins.
#include "shell/database/progress_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/workflow/workflow_fakes.h"
#include "workflow/workflow_texts.h"

namespace {

using workflow_test::FakeDatabase;

// Records each cue with the number of database calls made before it.
class RecordingProgress final : public StepProgress {
 public:
  // The recorder keeps a reference to the inner fake and reads its call log at each cue, so the
  // fake must outlive it; that count is what shows a cue came before its call.
  explicit RecordingProgress(const FakeDatabase& database) : database_(database) {}
  void showProgress(const Text& cue) override {
    cues.push_back(text::toUtf8(cue));
    // A 0 here means the cue was shown while the inner fake had recorded no call yet, that is,
    // before the call was passed on.
    callsBefore.push_back(database_.calls.size());
  }
  // The test sets stopped by hand to make the wrapper see the logins as stopped.
  bool loginsStopped() override { return stopped; }

  std::vector<std::string> cues;
  std::vector<std::size_t> callsBefore;
  bool stopped = false;

 private:
  const FakeDatabase& database_;
};

struct CueCase {
  const char* call;
  // Takes any DatabaseOperations, so the same call can be made on the wrapper and on a bare fake
  // and the two results compared.
  std::function<int32_t(DatabaseOperations&)> make;
  const char* cue;  // null: none
};

TEST(ProgressDatabase, EachCallShowsItsCueFirstThenGoesToTheDatabase) {
  const std::vector<CueCase> cases = {
      {"connect", [](DatabaseOperations& d) { return d.connect(u"s", u"d", u"u", u"p"); },
       "正在连接 0/100…"},
      {"query", [](DatabaseOperations& d) { return d.query(Text(workflow_texts::kReportQuery)); },
       "正在读取文件大小…"},
      {"execute",
       [](DatabaseOperations& d) { return d.execute(Text(workflow_texts::kCleanupBatch)); },
       "正在清理日志…"},
      {"execute",
       [](DatabaseOperations& d) { return d.execute(Text(workflow_texts::kRestoreFullRecovery)); },
       "正在恢复完整恢复模式…"},
      {"close", [](DatabaseOperations& d) { return d.close(); }, nullptr},
      {"moveFirst", [](DatabaseOperations& d) { return d.moveFirst(); }, nullptr},
      {"moveNext", [](DatabaseOperations& d) { return d.moveNext(); }, nullptr},
  };
  for (const CueCase& c : cases) {
    // Cases without a cue are traced by the call's name instead.
    SCOPED_TRACE(c.cue != nullptr ? c.cue : c.call);
    FakeDatabase inner;
    // A second fake, called without the wrapper: equal results and equal call logs show the
    // wrapper passes each call on unchanged.
    FakeDatabase direct;
    RecordingProgress progress(inner);
    ProgressDatabase database(inner, progress);

    EXPECT_EQ(c.make(database), c.make(direct));
    EXPECT_EQ(inner.calls, direct.calls);
    EXPECT_EQ(inner.calls, std::vector<std::string>{c.call});
    if (c.cue == nullptr) {
      EXPECT_TRUE(progress.cues.empty());
    } else {
      EXPECT_EQ(progress.cues, std::vector<std::string>{c.cue});
      // The cue was recorded before the single call reached the inner fake.
      EXPECT_EQ(progress.callsBefore, std::vector<std::size_t>{0});
    }
  }
}

TEST(ProgressDatabase, CountsTheLoginsAndAnswersStopOnceTheLoginsAreStopped) {
  FakeDatabase inner;
  RecordingProgress progress(inner);
  ProgressDatabase database(inner, progress);
  // The logins are counted through the wrapper's ConnectObserver side: loginOpened(37, 100) shows
  // "正在连接 37/100…" and answers whether to go on.
  ConnectObserver& observer = database;

  EXPECT_TRUE(observer.loginOpened(1, 100));
  EXPECT_TRUE(observer.loginOpened(37, 100));
  progress.stopped = true;
  // Once the logins are stopped, login 38 still shows its cue but answers false.
  EXPECT_FALSE(observer.loginOpened(38, 100));
  EXPECT_EQ(progress.cues,
            (std::vector<std::string>{"正在连接 1/100…", "正在连接 37/100…", "正在连接 38/100…"}));
}

}  // namespace
