// The real window while a step runs on its database thread, against the
// stand-in's slow logins (login-delay): what the window shows meanwhile and
// puts back, and a click that does nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "tool_session.h"

namespace e2e {
namespace {

using testsupport::jsonField;

std::vector<Text> concat(std::vector<Text> a, const std::vector<Text>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The window's widgets by control id, and what a step changes of them.
class Shown {
 public:
  explicit Shown(ToolSession& tool) : top_(static_cast<QWidget*>(tool.window().nativeHandle())) {}

  QWidget* top() const { return top_; }
  template <typename W>
  W* control(int id) const {
    return top_->findChild<W*>(QString::number(id));
  }
  std::string title() const { return control<QLabel>(102)->text().toStdString(); }
  // Enabled states of both buttons and the check box.
  std::vector<bool> enabled() const {
    return {control<QWidget>(103)->isEnabled(), control<QWidget>(104)->isEnabled(),
            control<QWidget>(105)->isEnabled()};
  }
  static bool busyCursor() {
    return QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::BusyCursor;
  }

 private:
  QWidget* top_;
};

// Pumps the events until `done` holds; false after `milliseconds`.
template <typename F>
bool pumpUntil(F done, int milliseconds = 60000) {
  return QTest::qWaitFor(done, milliseconds);
}

bool isCleanupBatch(const std::string& batch) {
  return jsonField(batch, "text").find("SHRINKFILE") != std::string::npos;
}

TEST(WindowAlive, InitialisationShowsTheLoginCountAndPutsTheWindowBackExactly) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario("fault login-delay 20\n")));
  tool.writeWebConfig(u'T', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  Shown shown(tool);
  ASSERT_EQ(shown.title(), "Kestrun");
  ASSERT_EQ(shown.enabled(), (std::vector<bool>{true, true, true}));
  ASSERT_FALSE(Shown::busyCursor());

  tool.pressButtonPlace();
  // While the logins go on: everything disabled, the busy cursor, the count
  // in the title, the list untouched.
  EXPECT_TRUE(tool.window().stepRunning());
  EXPECT_EQ(shown.enabled(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(Shown::busyCursor());
  ASSERT_TRUE(pumpUntil([&] { return shown.title().rfind("正在连接 ", 0) == 0; }));
  ASSERT_TRUE(pumpUntil([&] { return tool.standin().eventsOf("login").size() >= 5; }));
  ASSERT_TRUE(pumpUntil([&] { return shown.title() != "正在连接 0/100…"; }));
  const std::string title = shown.title();
  const std::string count = title.substr(std::string("正在连接 ").size());
  EXPECT_EQ(count.substr(count.find('/')), "/100…") << title;
  const int done = std::stoi(count.substr(0, count.find('/')));
  EXPECT_GE(done, 1);
  EXPECT_LE(done, 100);
  EXPECT_TRUE(tool.lines().empty());

  ASSERT_TRUE(tool.waitForStepEnd());
  EXPECT_EQ(tool.lines(),
            initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log", initialLogSizeLine(u"1GB")))
      << describe(tool.lines());
  EXPECT_EQ(shown.title(), "Kestrun");
  EXPECT_EQ(shown.enabled(), (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(Shown::busyCursor());
  EXPECT_TRUE(tool.cleanButtonVisible());
  EXPECT_FALSE(tool.initButtonVisible());
}

// Clicks, Space and the check box during a running step change nothing: one
// initialisation (100 logins), no cleanup batch, the box as it was.
TEST(WindowAlive, AClickDuringARunningStepDoesNothing) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario("fault login-delay 20\n")));
  tool.writeWebConfig(u'T', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  Shown shown(tool);

  tool.pressButtonPlace();
  ASSERT_TRUE(pumpUntil([&] { return !tool.standin().eventsOf("login").empty(); }));
  tool.pressButtonPlace();
  tool.tickPlainProject();
  QTest::keyClick(shown.control<QPushButton>(103), Qt::Key_Space);
  tool.window().initialiseSystem();  // as a second click would
  ASSERT_TRUE(tool.waitForStepEnd());
  // The clean button, shown by the first step, is not pressed by these either.
  EXPECT_EQ(tool.standin().eventsOf("login").size(), 100u);
  EXPECT_FALSE(shown.control<QCheckBox>(105)->isChecked());
  EXPECT_EQ(tool.lines().size(), 10u) << describe(tool.lines());

  // The cleanup's turn: clicks while it runs start no second batch.
  ASSERT_TRUE(tool.cleanButtonVisible());
  tool.pressButtonPlace();
  tool.pressButtonPlace();
  tool.window().cleanLog();
  ASSERT_TRUE(tool.waitForStepEnd());
  const std::vector<std::string> batches = tool.standin().eventsOf("batch");
  EXPECT_EQ(std::count_if(batches.begin(), batches.end(), isCleanupBatch), 1);
  EXPECT_EQ(tool.lines(),
            concat({cleanupDoneLine()},
                   afterCleanupReport(u"MarovelDB", u"10MB", u"MarovelDB_log", u"11MB")))
      << describe(tool.lines());
}

}  // namespace
}  // namespace e2e
