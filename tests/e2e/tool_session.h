#pragma once
// One run of the tool's real window (offscreen) against the SQL Server
// stand-in through the real ODBC driver: the web.config on a temporary drive
// folder, the settings, clicks at the buttons' place and the list's lines.
// Cases, including fault tables, start a stand-in with a scenario, open the
// window, click, and compare the lines with the blocks of expected_lines.h.
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/main_window.h"
#include "shell/settings/settings.h"
#include "standin.h"
#include "tests/support/expected_lines.h"

namespace e2e {

// Data file 1280 pages (10MB); log 131072 pages (1GB) of which 1408 are
// active, so a cleanup shrinks it to 11MB. `extra` adds lines (faults).
std::string standardScenario(const std::string& extra = "");

// The login timeout of every session, in seconds: a silent server fails within it.
inline constexpr int kLoginTimeoutSeconds = 2;
// The command timeout of every session unless a case shortens it: ADO's 30 s.
inline constexpr int kCommandTimeoutSeconds = 30;

class ToolSession {
 public:
  ToolSession();
  ~ToolSession();
  ToolSession(const ToolSession&) = delete;
  ToolSession& operator=(const ToolSession&) = delete;

  // Starts the stand-in; its password becomes the tool's unless overridden.
  bool startStandin(const std::string& scenario, const std::string& address = "");
  testsupport::Standin& standin() { return standin_; }

  // Writes a web.config naming `serverAddress` on drive T: or U: (a folder
  // of this session) and maps the drive in the settings.
  void writeWebConfig(char16_t drive, const std::string& serverAddress);
  Settings& settings() { return settings_; }
  // For the connections the next connect opens: a stalled statement is cancelled after it.
  void setCommandTimeout(int seconds);

  // Creates the window with the settings as they are now.
  bool openWindow();
  // Clicks where both buttons lie: the visible one gets it. The step runs on
  // the window's database thread; this pumps the events until it has ended.
  void clickButtonPlace();
  // The same click without the wait: the step is still running on return.
  void pressButtonPlace();
  // Pumps the events until no step runs, for at most `milliseconds`.
  bool waitForStepEnd(int milliseconds = 120000);
  void tickPlainProject();
  rg_my_main_window& window() { return *window_; }

  std::vector<Text> lines() const;
  // Reasons as the list shows them: each cut to the list's width (line_fit.h).
  std::vector<Text> shown(const std::vector<Text>& reasons) const;
  // A line the list cuts short rather than breaks (cutToFit): a size that could not be read.
  Text cut(const Text& line) const;
  // 系统初始化's lines on the standard scenario: its log is 1GB, so the line's
  // GB form, then why it is large.
  std::vector<Text> standardInitialised() const {
    return expected::joined({expected::initialisedLines(u"MarovelDB", u"10MB", u"MarovelDB_log",
                                                        expected::gigabyteLogSizeLine(u"1GB")),
                             shown({expected::largeLogNothingReason()})});
  }
  bool initButtonVisible() const;
  bool cleanButtonVisible() const;
  // The window's history.log, one record a line.
  std::vector<std::string> historyLines() const;
  std::string historyFolder() const { return stateHome_ + "/kestrun-log-tool"; }
  // Another session's state folder (XDG_STATE_HOME), before openWindow: the
  // window then keeps its history there.
  void shareStateHome(const std::string& stateHome);
  const std::string& stateHome() const { return stateHome_; }

 private:
  testsupport::Standin standin_;
  std::string folder_;
  std::string stateHome_;
  Settings settings_;
  std::unique_ptr<rg_my_main_window> window_;
};

// Readable failure output.
std::string describe(const std::vector<Text>& lines);

}  // namespace e2e
