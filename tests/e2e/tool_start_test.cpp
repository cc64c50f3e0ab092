// The kestrun-log-tool program itself, started without a display: the
// settings are read and reported on stderr, the start fails with "运行时异常"
// and the exit code is -1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/readme_example.h"

namespace {

struct Outcome {
  // Kept at -1000 when popen fails or the child does not exit normally, so neither case can pass
  // for a real exit code.
  int exitCode = -1000;
  std::string output;
};

// Runs the tool with nothing in its environment but HOME, XDG_CONFIG_HOME and,
// when given, the password variable.
Outcome runTool(const std::string& configHome, const std::string& password = "") {
  // Only a non-empty password is passed, so the empty default tests the path where the variable is
  // absent.
  const std::string passwordVariable =
      password.empty() ? "" : " KESTRUN_DATABASE_PASSWORD='" + password + "'";
  // env -i empties the environment, so DISPLAY and WAYLAND_DISPLAY are unset; 2>&1 sends stderr
  // into the pipe with stdout.
  const std::string command = "env -i HOME=/nonexistent XDG_CONFIG_HOME='" + configHome + "'" +
                              passwordVariable + " '" + KLT_TOOL_EXECUTABLE + "' 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) outcome.output += buffer.data();
  const int status = ::pclose(pipe);
  // WEXITSTATUS keeps only the low 8 bits, so the tool's -1 reads as 255.
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  return outcome;
}

class ToolStart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "klt-start-XXXXXX").string();
    // A failed mkdtemp stops the test here, before home_ is used.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    // The folder the tool looks in under XDG_CONFIG_HOME; the cases write settings.ini and
    // database-password there.
    std::filesystem::create_directories(home_ + "/kestrun-log-tool");
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  std::string home_;
};

TEST_F(ToolStart, WithoutADisplayTheStartFailsWithMinusOne) {
  const Outcome run = runTool(home_);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.output.find("运行时异常: 俘获到异常,代码值为: 0, 描述为: no display"),
            std::string::npos)
      << run.output;
}

TEST_F(ToolStart, MissingSettingsAreReportedNotFatal) {
  const Outcome run = runTool(home_);
  // No settings file was written, so the tool must name the exact path it looked for.
  EXPECT_NE(run.output.find("no settings file " + home_ + "/kestrun-log-tool/settings.ini"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("no database password"), std::string::npos) << run.output;
  EXPECT_EQ(run.exitCode, 255) << "the failed start, not a crash";
}

// The README's settings.ini, saved with a byte-order mark: nothing to say
// about the settings; the start fails only for want of a display.
TEST_F(ToolStart, TheReadmeSettingsFileIsReadWithoutAWord) {
  const std::string example = testsupport::readmeExample(KLT_README_PATH, "linux-settings");
  ASSERT_FALSE(example.empty()) << "no linux-settings example in README";
  std::ofstream(home_ + "/kestrun-log-tool/settings.ini", std::ios::binary)
      << "\xEF\xBB\xBF" << example;
  const Outcome run = runTool(home_, "pw");
  // Comparing the whole output, not a substring, proves the settings produced no message at all.
  EXPECT_EQ(run.output,
            "运行时异常: 俘获到异常,代码值为: 0, 描述为: no display to show the window on"
            " (DISPLAY and WAYLAND_DISPLAY are unset)\n");
  EXPECT_EQ(run.exitCode, 255);
}

TEST_F(ToolStart, AnUnusableSettingsLineIsNamedOnStderrAndTheStartGoesOn) {
  const std::string path = home_ + "/kestrun-log-tool/settings.ini";
  std::ofstream(path) << "supportPhoneNumber = 1\nbackend = odbc ; Windows only\n"
                         "driveT = /t\ndriveU = /u\n";
  const Outcome run = runTool(home_, "pw");
  EXPECT_NE(
      run.output.find("kestrun-log-tool: 设置文件 " + path + " 第 2 行：未知的设置项 backend\n"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("描述为: no display"), std::string::npos) << run.output;
  EXPECT_EQ(run.exitCode, 255);
}

TEST_F(ToolStart, PasswordFileOthersCanReadIsRefusedWithoutShowingIt) {
  const std::string path = home_ + "/kestrun-log-tool/database-password";
  std::ofstream(path) << "Secret#42\n";
  ::chmod(path.c_str(), 0644);
  const Outcome run = runTool(home_);
  EXPECT_NE(run.output.find("permissions 0644 for " + path + " are too open"), std::string::npos)
      << run.output;
  // The refusal must not echo the file's contents.
  EXPECT_EQ(run.output.find("Secret#42"), std::string::npos);
}

}  // namespace
