#include "tool_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "odbc_db/odbc_model/odbc_model.h"
#include "tests/support/list_measure.h"
#include "workflow/line_fit.h"

namespace e2e {

std::string standardScenario(const std::string& extra) {
  // `extra` is appended after the final newline, so each fault line a caller adds must end with
  // its own "\n" to stay a separate scenario line.
  return "database Maroveldb recovery FULL\n"
         "file MarovelDB data size 1280 used 1000\n"
         "file MarovelDB_log log size 131072 used 130000 active 1408\n" +
         extra;
}

ToolSession::ToolSession() {
  // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer that
  // std::string::data() gives since C++17.
  std::string pattern = (std::filesystem::temp_directory_path() / "klt-e2e-XXXXXX").string();
  // If mkdtemp fails, folder_ stays empty, and the destructor's remove_all is then skipped.
  if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  // The window's history goes here, read by historyLines(). One test a process.
  shareStateHome(folder_ + "/state");
  // These defaults are process-wide and set before any window exists, so every connection the
  // window opens later uses them.
  odbcmodel::setDefaultConnectionTimeout(kLoginTimeoutSeconds);
  odbcmodel::setDefaultCommandTimeout(kCommandTimeoutSeconds);
}

ToolSession::~ToolSession() {
  // The window (and its pooled connections) before the server.
  window_.reset();
  standin_.stop();
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

bool ToolSession::startStandin(const std::string& scenario, const std::string& address) {
  if (!standin_.start(scenario, address)) return false;
  settings_.databasePassword = text::fromUtf8(standin_.password());
  return true;
}

void ToolSession::writeWebConfig(char16_t drive, const std::string& serverAddress) {
  // The drive letter becomes part of the folder name, so u'T' gives "<folder>/drive-T".
  const std::string driveFolder = folder_ + "/drive-" + static_cast<char>(drive);
  // Only T gets the first site name; any other letter gets the second.
  const std::string site = drive == u'T' ? "halvo.quenby.go" : "admin.quenby.go";
  std::filesystem::create_directories(driveFolder + "/" + site);
  // Binary mode keeps the "\r\n" line ends byte for byte instead of translating them.
  std::ofstream(driveFolder + "/" + site + "/web.config", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<configuration>\r\n  <appSettings>\r\n"
         "    <add key=\"DbServerIp\" value=\""
      << serverAddress << "\" />\r\n  </appSettings>\r\n</configuration>\r\n";
  settings_.driveFolders[drive] = driveFolder;
}

void ToolSession::shareStateHome(const std::string& stateHome) {
  stateHome_ = stateHome;
  ::setenv("XDG_STATE_HOME", stateHome_.c_str(), 1);
}

std::vector<std::string> ToolSession::historyLines() const {
  // A missing history.log leaves the stream failed, so the loop reads nothing and the result is
  // empty.
  std::ifstream in(historyFolder() + "/history.log", std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void ToolSession::setCommandTimeout(int seconds) { odbcmodel::setDefaultCommandTimeout(seconds); }

bool ToolSession::openWindow() {
  window_ = std::make_unique<rg_my_main_window>(settings_);
  // Only 1 from createWindow counts as success.
  if (window_->createWindow() != 1) return false;
  auto* top = static_cast<QWidget*>(window_->nativeHandle());
  top->activateWindow();
  // Returns false if the window is not exposed within QTest's default timeout.
  return QTest::qWaitForWindowExposed(top);
}

void ToolSession::clickButtonPlace() {
  pressButtonPlace();
  EXPECT_TRUE(waitForStepEnd()) << "the step did not end";
}

void ToolSession::pressButtonPlace() {
  auto* top = static_cast<QWidget*>(window_->nativeHandle());
  // Centre of the rectangle that initButton and cleanButton share.
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, QPoint(133 + 120, 310 + 20));
}

bool ToolSession::waitForStepEnd(int milliseconds) {
  // qWaitFor keeps processing events between checks, so the step's posted results reach the window
  // while this waits.
  return QTest::qWaitFor([this] { return !window_->stepRunning(); }, milliseconds);
}

void ToolSession::tickPlainProject() {
  auto* top = static_cast<QWidget*>(window_->nativeHandle());
  // Same row as the buttons' click point, further left, at (31, 330).
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, QPoint(21 + 10, 310 + 20));
}

std::vector<Text> ToolSession::lines() const {
  std::vector<Text> out;
  const ListBox& list = window_->list();
  out.reserve(static_cast<std::size_t>(list.lineCount()));
  for (int32_t i = 0; i < list.lineCount(); ++i) out.push_back(list.line(i));
  return out;
}

std::vector<Text> ToolSession::shown(const std::vector<Text>& reasons) const {
  testsupport::ListMeasure measure(window_->list());
  std::vector<Text> out;
  for (const Text& reason : reasons) {
    // One reason can give several list lines; all of them are appended in order.
    for (const Text& line : fitToList(measure, reason, 3)) out.push_back(line);
  }
  return out;
}

Text ToolSession::cut(const Text& line) const {
  testsupport::ListMeasure measure(window_->list());
  return cutToFit(measure, line);
}

bool ToolSession::initButtonVisible() const { return window_->initialiseButton().isVisible(); }
bool ToolSession::cleanButtonVisible() const { return window_->cleanupButton().isVisible(); }

std::string describe(const std::vector<Text>& lines) {
  std::string out;
  // The brackets show leading and trailing spaces in a failure message.
  for (const Text& line : lines) out += "  [" + text::toUtf8(line) + "]\n";
  return out;
}

}  // namespace e2e
