// The real window while a step runs on its database thread, against the
// stand-in's slow logins (login-delay) and stalled shrink (statement-delay):
// what the window shows meanwhile and puts back, a click that does nothing,
// a close that stops the logins or waits for the cleanup, and the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "tool_session.h"

namespace e2e {
namespace {

using testsupport::jsonField;
using testsupport::jsonPath;

const std::vector<std::string> kRecovery{"databases", "Maroveldb", "recovery"};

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
  std::string focus() const {
    QWidget* w = QApplication::focusWidget();
    return w != nullptr ? w->objectName().toStdString() : "";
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
  const std::string connecting = "正在连接 ";
  std::string title;
  ASSERT_TRUE(pumpUntil([&] {
    title = shown.title();
    return title.rfind(connecting, 0) == 0 && title != "正在连接 0/100…";
  })) << title;
  // "正在连接 <logins opened>/100…"
  const std::string count = title.substr(connecting.size());
  ASSERT_NE(count.find('/'), std::string::npos) << title;
  EXPECT_EQ(count.substr(count.find('/')), "/100…") << title;
  const int done = std::stoi(count.substr(0, count.find('/')));
  EXPECT_GE(done, 1);
  EXPECT_LE(done, 100);
  EXPECT_TRUE(tool.lines().empty());

  ASSERT_TRUE(tool.waitForStepEnd());
  EXPECT_EQ(tool.lines(), tool.standardInitialised()) << describe(tool.lines());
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
  EXPECT_EQ(tool.lines(), tool.standardInitialised()) << describe(tool.lines());

  // The cleanup's turn: clicks while it runs start no second batch.
  ASSERT_TRUE(tool.cleanButtonVisible());
  tool.pressButtonPlace();
  tool.pressButtonPlace();
  tool.window().cleanLog();
  ASSERT_TRUE(tool.waitForStepEnd());
  const std::vector<std::string> batches = tool.standin().eventsOf("batch");
  EXPECT_EQ(std::count_if(batches.begin(), batches.end(), isCleanupBatch), 1);
  EXPECT_EQ(tool.lines(), expected::joined({{expected::cleanupDoneLine()},
                                            expected::afterCleanupReport(
                                                u"MarovelDB", u"10MB", u"MarovelDB_log", u"11MB")}))
      << describe(tool.lines());
}

// Closed while the shrink stalls (after the switch to SIMPLE): the window
// says it is finishing, stays until the batch, the after-report and its
// lines are done, and leaves the database in FULL recovery.
TEST(WindowAlive, CloseDuringAStalledCleanupEndsAfterTheBatchInFullRecovery) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario("fault statement-delay \"SHRINKFILE\" 5000\n")));
  tool.writeWebConfig(u'T', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  Shown shown(tool);
  tool.clickButtonPlace();
  ASSERT_TRUE(tool.cleanButtonVisible()) << describe(tool.lines());

  const std::size_t eventsBeforePress = tool.standin().events().size();
  tool.pressButtonPlace();
  ASSERT_TRUE(pumpUntil([&] {
    const std::vector<std::string> batches = tool.standin().eventsOf("batch");
    return std::any_of(batches.begin(), batches.end(), isCleanupBatch);
  }));
  // The cue is posted before the batch goes out; it shows once the events are in.
  EXPECT_TRUE(pumpUntil([&] { return shown.title() == "正在清理日志…"; })) << shown.title();
  const std::size_t statesBeforeClose = tool.standin().eventsOf("state").size();
  shown.top()->close();  // as the close box does

  EXPECT_TRUE(shown.top()->isVisible()) << "closed in the middle of the batch";
  EXPECT_EQ(shown.title(), "正在完成清理，完成后自动关闭…");
  ASSERT_TRUE(pumpUntil([&] { return !shown.top()->isVisible(); }));

  EXPECT_FALSE(tool.window().stepRunning());
  // By the time it closed, the batch had ended and the after-report had run.
  const std::vector<std::string> states = tool.standin().eventsOf("state");
  ASSERT_GE(states.size(), statesBeforeClose + 2);
  EXPECT_EQ(jsonField(states[statesBeforeClose], "batch"), "completed");
  EXPECT_EQ(jsonPath(states[statesBeforeClose], kRecovery), "FULL");
  EXPECT_EQ(jsonPath(tool.standin().lastState(), kRecovery), "FULL");
  EXPECT_EQ(tool.lines(), expected::joined({{expected::cleanupDoneLine()},
                                            expected::afterCleanupReport(
                                                u"MarovelDB", u"10MB", u"MarovelDB_log", u"11MB")}))
      << describe(tool.lines());
  // The record for whoever reads the test's output (ctest -V): the
  // statements the server saw from the press to the close, each with the
  // recovery model it left.
  const std::vector<std::string> events = tool.standin().events();
  std::cout << "the stand-in, from the press of the cleanup to the close:\n";
  for (std::size_t i = eventsBeforePress; i < events.size(); ++i) {
    const std::string type = jsonField(events[i], "event");
    if (type == "batch") std::cout << "  batch: " << jsonField(events[i], "text") << '\n';
    if (type == "state") {
      std::cout << "  state: " << jsonField(events[i], "batch") << ", recovery model "
                << jsonPath(events[i], kRecovery) << '\n';
    }
  }
}

// Closed (Esc) during 系统初始化 against a server that takes 0.5 s per
// login: the logins still to come are not made, the ones open are closed,
// and the window goes without sending a statement.
TEST(WindowAlive, EscapeDuringInitialisationStopsTheLoginsAndCloses) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario("fault login-delay 500\n")));
  tool.writeWebConfig(u'T', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  Shown shown(tool);

  tool.pressButtonPlace();
  ASSERT_TRUE(pumpUntil([&] { return tool.standin().eventsOf("login").size() >= 2; }));
  QTest::keyClick(shown.top(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return !shown.top()->isVisible(); }, 30000));

  EXPECT_FALSE(tool.window().stepRunning());
  EXPECT_LT(tool.standin().eventsOf("login").size(), 100u);
  EXPECT_TRUE(tool.standin().waitForOpenConnections(0, 10000))
      << "open: " << tool.standin().openConnections();
  EXPECT_TRUE(tool.standin().eventsOf("batch").empty());
}

// The keyboard as before: Space starts a step, the focus comes back where
// the step leaves a control to take it, Tab goes round the shown controls,
// and Esc closes an idle window at once.
TEST(WindowAlive, TabSpaceAndEscapeWorkAroundTheSteps) {
  ToolSession tool;
  ASSERT_TRUE(tool.startStandin(standardScenario("fault login-delay 10\n")));
  tool.writeWebConfig(u'T', tool.standin().address());
  ASSERT_TRUE(tool.openWindow());
  Shown shown(tool);
  const auto tabRound = [&shown] {
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order.push_back(shown.focus());
    }
    return order;
  };

  shown.control<QWidget>(101)->setFocus();
  EXPECT_EQ(tabRound(), (std::vector<std::string>{"103", "105", "101"}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(shown.focus(), "103");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_TRUE(tool.window().stepRunning());
  EXPECT_EQ(shown.focus(), "101") << "the list holds the keyboard meanwhile";
  ASSERT_TRUE(tool.waitForStepEnd());
  ASSERT_EQ(tool.lines(), tool.standardInitialised()) << describe(tool.lines());
  // The step hid the initialise button: the focus goes on to the cleanup button.
  EXPECT_EQ(shown.focus(), "104");
  EXPECT_EQ(tabRound(), (std::vector<std::string>{"105", "101", "104"}));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  ASSERT_TRUE(tool.waitForStepEnd());
  EXPECT_EQ(tool.lines().front(), expected::cleanupDoneLine()) << describe(tool.lines());
  EXPECT_EQ(shown.focus(), "104");

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(shown.top()->isVisible()) << "an idle window closes at once";
}

}  // namespace
}  // namespace e2e
