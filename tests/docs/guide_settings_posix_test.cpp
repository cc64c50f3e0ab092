// The operator guide's Linux examples (docs/使用说明.md): the settings file, fed to the
// settings reader as the guide tells the operator to write it, and the commands that
// make the password file and remove the settings folder, run in a scratch home with
// and without XDG_CONFIG_HOME.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "guide_blocks.h"
#include "shell/settings/settings_posix.h"

namespace {

std::string scratchFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "klt-guide-XXXXXX").string();
  return ::mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

// Sets (or, with nullopt, unsets) an environment variable for the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs `commands` with sh -e in the scratch environment; answers the exit status.
int runCommands(const std::string& scratch, const std::string& commands) {
  const std::string script = scratch + "/commands.sh";
  std::ofstream(script) << commands;
  return std::system(("sh -e '" + script + "' >'" + scratch + "/commands.out' 2>&1").c_str());
}

TEST(OperatorGuide, TheLinuxSettingsExampleIsReadWithoutAComplaint) {
  const std::string example = guidetest::blockFor(
      guidetest::fencedBlocks(guidetest::readFile(guidetest::guidePath()), "ini"),
      "/kestrun-log-tool/settings.ini");
  ASSERT_FALSE(example.empty()) << "one ```ini block naming settings.ini in "
                                << guidetest::guidePath();

  const std::string folder = scratchFolder();
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder + "/settings.ini") << example;
  std::ostringstream report;
  const Settings settings = posix_settings::loadFrom(folder, "from-the-environment", report);
  std::filesystem::remove_all(folder);

  EXPECT_EQ(report.str(), "");
  EXPECT_EQ(settings.supportPhoneNumber, u"0571-12345678");
  EXPECT_EQ(settings.driveFolders,
            (DriveFolders{{u'T', "/mnt/cluster-t"}, {u'U', "/mnt/cluster-u"}}));
}

// The guide's commands for the password file, with an editor that writes a password,
// leave a file the tool reads from the folder it reads; the removal command takes that
// folder away again. XDG_CONFIG_HOME names a folder that does not exist yet.
class GuidePasswordCommands : public ::testing::TestWithParam<bool> {};

TEST_P(GuidePasswordCommands, MakeAFileTheToolReadsAndTheRemovalTakesItAway) {
  const std::vector<std::string> blocks =
      guidetest::fencedBlocks(guidetest::readFile(guidetest::guidePath()), "sh");
  const std::string make = guidetest::blockWith(blocks, "install -m 600");
  ASSERT_FALSE(make.empty()) << "one ```sh block with install -m 600";
  std::string remove;
  std::istringstream removal(guidetest::blockWith(blocks, "apt purge"));
  for (std::string line; std::getline(removal, line);) {
    if (line.rfind("rm ", 0) == 0) remove += line + "\n";
  }
  ASSERT_FALSE(remove.empty()) << "one ```sh block with apt purge, and rm in it";

  const std::string scratch = scratchFolder();
  ASSERT_FALSE(scratch.empty());
  std::filesystem::create_directories(scratch + "/home");
  std::filesystem::create_directories(scratch + "/bin");
  // The operator's editor: writes the password into the file it is given.
  std::ofstream(scratch + "/bin/nano") << "#!/bin/sh\nprintf 'guide-password\\n' >\"$1\"\n";
  ::chmod((scratch + "/bin/nano").c_str(), 0755);
  const std::optional<std::string> xdg =
      GetParam() ? std::optional<std::string>(scratch + "/xdg/config") : std::nullopt;
  const ScopedVariable home("HOME", scratch + "/home");
  const ScopedVariable config("XDG_CONFIG_HOME", xdg);
  const char* systemPath = std::getenv("PATH");
  const ScopedVariable path(
      "PATH", scratch + "/bin:" + (systemPath != nullptr ? systemPath : "/usr/bin:/bin"));

  EXPECT_EQ(runCommands(scratch, make), 0)
      << make << guidetest::readFile(scratch + "/commands.out");
  const std::string folder = posix_settings::settingsFolder();
  std::ostringstream report;
  const Settings settings = posix_settings::loadFrom(folder, nullptr, report);
  EXPECT_EQ(settings.databasePassword, u"guide-password") << report.str();
  EXPECT_EQ(report.str().find("database-password"), std::string::npos) << report.str();

  EXPECT_EQ(runCommands(scratch, remove), 0)
      << remove << guidetest::readFile(scratch + "/commands.out");
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  std::filesystem::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(OperatorGuide, GuidePasswordCommands, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "WithXdgConfigHome" : "WithoutXdgConfigHome";
                         });

}  // namespace
