// Settings on POSIX: the settings file, the owner-only password file and the
// environment variable; what is reported when something is missing or refused.
#include "shell/settings/settings_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/readme_example.h"

namespace {

// Each test gets a fresh temporary folder that stands for the settings folder; report_ gathers the
// text meant for stderr, notice_ the lines meant for the operator.
class PosixSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "klt-settings-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; a null result stops the test before any file is
    // written.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void write(const char* name, const std::string& content, mode_t mode) {
    const std::string path = folder_ + "/" + name;
    // Binary mode keeps the bytes as given (CR LF, byte-order mark); chmod afterwards sets the
    // exact mode whatever the umask.
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
  }
  // passwordVariable stands for the environment variable's value, null meaning unset; notice_ is
  // emptied on each load but report_ is not, so tests that load twice reset it themselves.
  Settings load(const char* passwordVariable = nullptr) {
    notice_.clear();
    return posix_settings::loadFrom(folder_, passwordVariable, report_, notice_);
  }
  // "未设置联系电话…" naming this test's settings file.
  Text phoneNumberNotSet() const {
    return u"未设置联系电话（supportPhoneNumber），请在 " + text::fromUtf8(folder_) +
           u"/settings.ini 中设置";
  }

  std::string folder_;
  std::ostringstream report_;
  std::vector<Text> notice_;
};

TEST_F(PosixSettings, ReadsEverySetting) {
  write("settings.ini",
        "# cluster node A\n[kestrun]\nsupportPhoneNumber = 0571-8888 6666\r\n"
        "driveT=/srv/cluster/t\n  driveU =  /srv/cluster/u  \n",
        0644);
  // Owner-only mode 0600 is accepted; the blank and '#' stay in the password, so this file is not
  // read with the settings file's comment rules.
  write("database-password", "Pa ss#1\n", 0600);
  const Settings s = load();
  EXPECT_EQ(s.supportPhoneNumber, u"0571-8888 6666");
  EXPECT_EQ(s.databasePassword, u"Pa ss#1");
  EXPECT_EQ(s.driveFolders, (DriveFolders{{u'T', "/srv/cluster/t"}, {u'U', "/srv/cluster/u"}}));
  EXPECT_EQ(report_.str(), "");
  EXPECT_TRUE(notice_.empty());
}

TEST_F(PosixSettings, EnvironmentPasswordWinsOverTheFile) {
  write("settings.ini", "supportPhoneNumber=1\ndriveT=/t\ndriveU=/u\n", 0644);
  write("database-password", "from-file\n", 0600);
  EXPECT_EQ(load("from-environment").databasePassword, u"from-environment");
}

// The password is the first line, whatever ends it; an editor's byte-order
// mark is not part of it.
TEST_F(PosixSettings, PasswordIsTheFirstLineOfTheFile) {
  const char* const files[] = {
      "pw", "pw\n", "pw\r\n", "pw\r\nsecond\n", "\xEF\xBB\xBFpw", "\xEF\xBB\xBFpw\r\n"};
  for (const char* content : files) {
    // Prints the bytes escaped, so the cases with a byte-order mark can be told apart.
    SCOPED_TRACE(testing::PrintToString(content));
    write("database-password", content, 0600);
    EXPECT_EQ(load().databasePassword, u"pw");
  }
}

// The guide's "必须属于本人": a file of another user is refused even when only
// its owner can read it.
TEST_F(PosixSettings, PasswordFileOfAnotherOwnerIsRefused) {
  write("database-password", "Secret#1\n", 0600);
  const std::string path = folder_ + "/database-password";
  // 65534 is used as another user's id; giving a file away needs privilege, so the test is skipped
  // when chown fails.
  if (::chown(path.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only root can give a file away";
  const Settings s = load();
  EXPECT_TRUE(s.databasePassword.empty());
  EXPECT_NE(report_.str().find(path + " is not owned by you"), std::string::npos) << report_.str();
  // The report names the file but never its content.
  EXPECT_EQ(report_.str().find("Secret#1"), std::string::npos);
}

TEST_F(PosixSettings, PasswordFileThatOthersCanReadIsRefused) {
  write("settings.ini", "supportPhoneNumber=1\ndriveT=/t\ndriveU=/u\n", 0644);
  // Each mode lets group or others read: 0640 and 0660 the group, 0604 and 0704 others.
  for (const mode_t mode : {0640, 0604, 0660, 0700 | 0004}) {
    SCOPED_TRACE(mode);
    // Emptied each round so the checks below see only this round's report.
    report_.str("");
    write("database-password", "Secret#1\n", mode);
    const Settings s = load();
    EXPECT_TRUE(s.databasePassword.empty());
    EXPECT_NE(report_.str().find("too open"), std::string::npos) << report_.str();
    EXPECT_NE(report_.str().find(folder_ + "/database-password"), std::string::npos);
    EXPECT_EQ(report_.str().find("Secret#1"), std::string::npos);
  }
}

TEST_F(PosixSettings, MissingSettingsAreReportedAndLeftEmpty) {
  const Settings s = load();
  EXPECT_TRUE(s.supportPhoneNumber.empty());
  EXPECT_TRUE(s.databasePassword.empty());
  EXPECT_TRUE(s.driveFolders.empty());
  EXPECT_NE(report_.str().find("no settings file"), std::string::npos) << report_.str();
  // With no password anywhere, the report points to the environment variable.
  EXPECT_NE(report_.str().find("KESTRUN_DATABASE_PASSWORD"), std::string::npos);
  // The operator is told where to set the number; stderr says it too.
  EXPECT_EQ(notice_, std::vector<Text>{phoneNumberNotSet()});
  EXPECT_NE(report_.str().find("kestrun-log-tool: " + text::toUtf8(phoneNumberNotSet()) + "\n"),
            std::string::npos);

  // Second round: settings with driveT only, password given; the phone number is still missing,
  // and only the unset drive is reported.
  report_.str("");
  write("settings.ini", "driveT=/t\n", 0644);
  load("pw");
  EXPECT_EQ(notice_, std::vector<Text>{phoneNumberNotSet()});
  EXPECT_NE(report_.str().find(text::toUtf8(phoneNumberNotSet())), std::string::npos);
  EXPECT_NE(report_.str().find("driveU is not set"), std::string::npos);
  EXPECT_EQ(report_.str().find("driveT is not set"), std::string::npos);
}

TEST_F(PosixSettings, LinesThatCannotBeUsedAreReportedWithFileAndLine) {
  write("settings.ini",
        "supportPhoneNumber=1\ndriveT=cluster-t\ndriveU=/u ; comment\n"
        "databasePassword=Secret#1\nbackend=odbc\nbroken\n",
        0644);
  const Settings s = load("pw");
  EXPECT_EQ(s.databasePassword, u"pw");
  EXPECT_EQ(s.driveFolders, (DriveFolders{{u'U', "/u"}}));
  const Text file = u"设置文件 " + text::fromUtf8(folder_) + u"/settings.ini 第 ";
  const std::vector<Text> problems = {
      file + u"2 行：driveT 必须是以 / 开头的完整路径",
      file +
          u"4 行：databasePassword 不能写在设置文件中，请写在同一文件夹的 database-password"
          u" 文件（权限 600）或环境变量 KESTRUN_DATABASE_PASSWORD 中",
      file + u"5 行：未知的设置项 backend",
      file + u"6 行：不是“名称 = 值”的格式",
  };
  EXPECT_EQ(notice_, problems);
  std::string expectedReport;
  for (const Text& p : problems) expectedReport += "kestrun-log-tool: " + text::toUtf8(p) + "\n";
  // driveT's value was refused, so it counts as not set; that line follows every problem line and
  // is not among the notices.
  expectedReport += "kestrun-log-tool: driveT is not set in " + folder_ +
                    "/settings.ini; nothing is found on T:\n";
  EXPECT_EQ(report_.str(), expectedReport);
  EXPECT_EQ(report_.str().find("Secret#1"), std::string::npos);
}

// The README's example, saved as Notepad saves it (byte-order mark, CR LF),
// is read without a word on stderr.
TEST_F(PosixSettings, TheReadmeExampleSavedWithAByteOrderMarkIsReadCleanly) {
  // Takes the README block labelled linux-settings; an empty result fails the check below.
  std::string example = testsupport::readmeExample(KLT_README_PATH, "linux-settings");
  ASSERT_NE(example.find("driveT="), std::string::npos) << "no linux-settings example in README";
  std::string saved = "\xEF\xBB\xBF";
  // Each LF becomes CR LF, after the UTF-8 byte-order mark.
  for (const char c : example) saved += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write("settings.ini", saved, 0644);
  const Settings s = load("pw");
  EXPECT_EQ(s.supportPhoneNumber, u"0000-0000000");
  EXPECT_EQ(s.driveFolders, (DriveFolders{{u'T', "/mnt/cluster-t"}, {u'U', "/mnt/cluster-u"}}));
  EXPECT_EQ(report_.str(), "");
  EXPECT_TRUE(notice_.empty());
}

TEST(PosixSettingsFolder, FollowsXdgConfigHomeThenHome) {
  // A relative XDG_CONFIG_HOME is ignored and HOME/.config used; with neither variable the folder
  // is empty.
  const struct {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/cfg", "/home/op", "/cfg/kestrun-log-tool"},
      {"relative/cfg", "/home/op", "/home/op/.config/kestrun-log-tool"},
      {nullptr, "/home/op", "/home/op/.config/kestrun-log-tool"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    // These calls change the process environment and are not undone after the test.
    c.xdg != nullptr ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
    c.home != nullptr ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(posix_settings::settingsFolder(), c.folder);
  }
}

}  // namespace
