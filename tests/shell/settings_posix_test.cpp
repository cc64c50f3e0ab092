// Settings on POSIX: the settings file, the owner-only password file and the
// environment variable; what is reported when something is missing or refused.
#include "shell/settings_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class PosixSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "klt-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void write(const char* name, const std::string& content, mode_t mode) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
  }
  Settings load(const char* passwordVariable = nullptr) {
    return posix_settings::loadFrom(folder_, passwordVariable, report_);
  }

  std::string folder_;
  std::ostringstream report_;
};

TEST_F(PosixSettings, ReadsEverySetting) {
  write("settings.ini",
        "# cluster node A\n[kestrun]\nsupportPhoneNumber = 0571-8888 6666\r\n"
        "driveT=/srv/cluster/t\n  driveU =  /srv/cluster/u  \n",
        0644);
  write("database-password", "Pa ss#1\n", 0600);
  const Settings s = load();
  EXPECT_EQ(s.supportPhoneNumber, u"0571-8888 6666");
  EXPECT_EQ(s.databasePassword, u"Pa ss#1");
  EXPECT_EQ(s.driveFolders, (DriveFolders{{u'T', "/srv/cluster/t"}, {u'U', "/srv/cluster/u"}}));
  EXPECT_EQ(report_.str(), "");
}

TEST_F(PosixSettings, EnvironmentPasswordWinsOverTheFile) {
  write("settings.ini", "supportPhoneNumber=1\ndriveT=/t\ndriveU=/u\n", 0644);
  write("database-password", "from-file\n", 0600);
  EXPECT_EQ(load("from-environment").databasePassword, u"from-environment");
}

TEST_F(PosixSettings, PasswordFileThatOthersCanReadIsRefused) {
  write("settings.ini", "supportPhoneNumber=1\ndriveT=/t\ndriveU=/u\n", 0644);
  for (const mode_t mode : {0640, 0604, 0660, 0700 | 0004}) {
    SCOPED_TRACE(mode);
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
  EXPECT_NE(report_.str().find("KESTRUN_DATABASE_PASSWORD"), std::string::npos);

  report_.str("");
  write("settings.ini", "driveT=/t\n", 0644);
  load("pw");
  EXPECT_NE(report_.str().find("supportPhoneNumber is not set"), std::string::npos);
  EXPECT_NE(report_.str().find("driveU is not set"), std::string::npos);
  EXPECT_EQ(report_.str().find("driveT is not set"), std::string::npos);
}

TEST_F(PosixSettings, PasswordIsNeverTakenFromTheSettingsFile) {
  write(
      "settings.ini",
      "supportPhoneNumber=1\ndriveT=/t\ndriveU=/u\ndatabasePassword=Secret#1\ndriveX=/x\nbroken\n",
      0644);
  const Settings s = load();
  EXPECT_TRUE(s.databasePassword.empty());
  const std::string report = report_.str();
  EXPECT_NE(report.find("databasePassword is not read from settings.ini"), std::string::npos);
  EXPECT_NE(report.find("unknown setting 'driveX'"), std::string::npos);
  EXPECT_NE(report.find(":6: not a 'key = value' line"), std::string::npos);
  EXPECT_EQ(report.find("Secret#1"), std::string::npos);
}

TEST(PosixSettingsFolder, FollowsXdgConfigHomeThenHome) {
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
    c.xdg != nullptr ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
    c.home != nullptr ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(posix_settings::settingsFolder(), c.folder);
  }
}

}  // namespace
