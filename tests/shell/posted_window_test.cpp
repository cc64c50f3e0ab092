// The window operations of a step: carried out by the window on its own
// thread, in order; a call that answers waits for the answer, and a closed
// window answers at once.
#include "shell/posted_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/thread.h"
#include "tests/platform/test_sync.h"
#include "tests/shell/ui_thread_stand_in.h"

namespace {

// Records each operation with the thread it ran on.
class RecordingWindow final : public WindowOperations {
 public:
  int32_t appendLine(const Text& line) override {
    note("append " + text::toUtf8(line));
    return lines_++;
  }
  void clearList() override {
    note("clear");
    lines_ = 0;
  }
  bool fitsOneLine(const Text& line) override {
    note("fits " + text::toUtf8(line));
    return line.size() < 4;
  }
  void showLine(int32_t index) override { note("show " + std::to_string(index)); }
  void hideInitButton() override { note("hide init"); }
  void showCleanButton() override { note("show clean"); }
  bool plainProjectChecked() override {
    note("asked");
    return false;
  }

  std::vector<std::string> calls;
  std::vector<uint64_t> threads;

 private:
  void note(std::string call) {
    calls.push_back(std::move(call));
    threads.push_back(platform::currentThreadId());
  }
  int32_t lines_ = 0;
};

TEST(PostedWindow, CallsRunOnTheWindowsThreadInOrderAndAppendAnswersTheIndex) {
  RecordingWindow target;
  steps_test::UiThreadStandIn ui;
  PostedWindow window(target, ui.queue(), true);

  EXPECT_TRUE(window.plainProjectChecked());  // the click's value, not asked again
  window.clearList();
  EXPECT_EQ(window.appendLine(u"一"), 0);
  EXPECT_EQ(window.appendLine(u"two"), 1);
  EXPECT_TRUE(window.fitsOneLine(u"one"));
  EXPECT_FALSE(window.fitsOneLine(u"longer"));
  window.showLine(1);
  window.hideInitButton();
  window.showCleanButton();
  window.clearList();
  EXPECT_EQ(window.appendLine(u"three"), 0);
  ui.stop();

  EXPECT_EQ(target.calls, (std::vector<std::string>{"clear", "append 一", "append two", "fits one",
                                                    "fits longer", "show 1", "hide init",
                                                    "show clean", "clear", "append three"}));
  for (const uint64_t id : target.threads) EXPECT_EQ(id, ui.threadId());
  EXPECT_NE(ui.threadId(), platform::currentThreadId());
}

TEST(PostedWindow, AClosedWindowAnswersAtOnceAndIsNotTouched) {
  RecordingWindow target;
  ClosureQueue closed([] {});
  closed.close();
  PostedWindow window(target, closed, false);
  EXPECT_EQ(window.appendLine(u"late"), -1);
  EXPECT_TRUE(window.fitsOneLine(u"a line longer than any list"));
  window.showLine(0);
  window.clearList();
  window.hideInitButton();
  EXPECT_FALSE(window.plainProjectChecked());
  EXPECT_TRUE(target.calls.empty());
}

// The window goes while a step waits for an answer: the wait ends, so the
// teardown that joins the step's thread can't deadlock.
TEST(PostedWindow, AWaitForAnAnswerEndsWhenTheWindowGoesMeanwhile) {
  RecordingWindow target;
  platform::Event queued;
  ClosureQueue neverDrained([&queued] { queued.set(); });
  PostedWindow window(target, neverDrained, false);
  std::atomic<int32_t> answer{0};
  {
    testsync::RunOnThread step([&] { answer = window.appendLine(u"waits"); });
    queued.wait();
    EXPECT_EQ(answer.load(), 0) << "still waiting";
    neverDrained.close();
  }
  EXPECT_EQ(answer.load(), -1);
  EXPECT_TRUE(target.calls.empty());
}

}  // namespace
