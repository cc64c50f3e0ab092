// The Linux program's start with settings it can't fully use: before the main
// window a warning box captioned with the program's name lists, one a line,
// the lines of settings.ini the tool can't use and where to set the missing
// telephone number; stderr says the same; once the box is dismissed the main
// window opens as usual. The whole runProgram, offscreen: a routine that Qt
// runs when the program makes its QApplication watches for the box and the
// window, reads them and dismisses or closes them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "shell/startup.h"

namespace {

// What the watch saw (texts in UTF-8).
struct Seen {
  int boxes = 0;
  std::string boxCaption;
  std::string boxText;
  QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
  bool windowBeforeBox = false;
  std::string windowCaption;
};
Seen seen;

bool isMainWindow(const QWidget* w) {
  return w->isVisible() && w->windowTitle().startsWith(QStringLiteral("Tavrel"));
}

// Every 50 ms: dismisses a modal box with OK, after noting it; closes the
// main window, once shown, which ends the program.
void watch() {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++seen.boxes;
      seen.boxCaption = box->windowTitle().toStdString();
      seen.boxText = box->text().toStdString();
      seen.boxIcon = box->icon();
      for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (isMainWindow(w)) seen.windowBeforeBox = true;
      }
      box->button(QMessageBox::Ok)->click();
      return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (isMainWindow(w)) {
        seen.windowCaption = w->windowTitle().toStdString();
        timer->stop();
        w->close();
      }
    }
  });
  timer->start(50);
}

class SettingsBox : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "klt-settings-box-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    configHome_ = pattern;
    std::filesystem::create_directories(configHome_ + "/kestrun-log-tool");
    ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    ::setenv("KESTRUN_DATABASE_PASSWORD", "pw", 1);
    seen = {};
    static const bool added = [] {
      qAddPreRoutine(watch);
      return true;
    }();
    (void)added;
  }
  void TearDown() override { std::filesystem::remove_all(configHome_); }

  std::string settingsFile() const { return configHome_ + "/kestrun-log-tool/settings.ini"; }

  std::string configHome_;
};

TEST_F(SettingsBox, ListsTheProblemsAndTheMissingNumberBeforeTheWindow) {
  std::ofstream(settingsFile()) << "supportPhonenumber = 0571-8888 6666\n"
                                   "driveT = /t\n"
                                   "databasePassword = Secret#1\n"
                                   "driveU = /u\n";
  testing::internal::CaptureStderr();
  const int exitCode = runProgram();
  const std::string stderrText = testing::internal::GetCapturedStderr();

  const Text file = text::fromUtf8(settingsFile());
  const std::vector<Text> lines = {
      u"设置文件 " + file + u" 第 1 行：未知的设置项 supportPhonenumber",
      u"设置文件 " + file +
          u" 第 3 行：databasePassword 不能写在设置文件中，请写在同一文件夹的 "
          u"database-password 文件（权限 600）或环境变量 KESTRUN_DATABASE_PASSWORD 中",
      u"未设置联系电话（supportPhoneNumber），请在 " + file + u" 中设置",
  };
  Text boxText;
  for (const Text& line : lines) boxText += (boxText.empty() ? u"" : u"\n") + line;
  EXPECT_EQ(seen.boxes, 1);
  EXPECT_EQ(seen.boxCaption, "Kestrun 日志清理工具");
  EXPECT_EQ(seen.boxIcon, QMessageBox::Warning);
  EXPECT_EQ(seen.boxText, text::toUtf8(boxText));
  EXPECT_EQ(seen.boxText.find("Secret#1"), std::string::npos);
  EXPECT_FALSE(seen.windowBeforeBox);
  // The start goes on: the window opens, without a number, and closes with 0.
  EXPECT_EQ(seen.windowCaption, "Tavrel-小工具，联系电话：");
  EXPECT_EQ(exitCode, 0);
  for (const Text& line : lines) {
    EXPECT_NE(stderrText.find("kestrun-log-tool: " + text::toUtf8(line) + "\n"), std::string::npos)
        << stderrText;
  }
}

TEST_F(SettingsBox, SettingsWithoutAProblemOpenTheWindowWithoutABox) {
  std::ofstream(settingsFile()) << "supportPhoneNumber = 0571-8888 6666\n"
                                   "driveT = /t\ndriveU = /u\n";
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(seen.boxes, 0);
  EXPECT_EQ(seen.windowCaption, "Tavrel-小工具，联系电话：0571-8888 6666");
}

}  // namespace
