// The POSIX file backend: drive letters stand for folders from the settings.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "workflow/file_access.h"

namespace {

class PosixFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "klt-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "t" / "halvo.quenby.go");
    write("t/halvo.quenby.go/web.config", "<add key=\"DbServerIp\" value=\"10.1.2.3\" />");
    write("t/empty.config", "");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void write(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  SystemFileAccess files() const { return SystemFileAccess({{u'T', (root_ / "t").string()}}); }

  std::filesystem::path root_;
};

TEST_F(PosixFiles, ExistenceFollowsTheDriveFolder) {
  const SystemFileAccess access = files();
  const struct {
    const char16_t* path;
    bool exists;
  } cases[] = {
      {u"T:\\halvo.quenby.go\\web.config", true},
      {u"t:\\halvo.quenby.go\\web.config", true},  // drive letters ignore case
      {u"T:\\halvo.quenby.go", true},              // a folder counts
      {u"T:\\halvo.quenby.go\\", true},            // trailing backslash ignored
      {u"T:\\", true},                             // the drive's root
      {u"T:", true},
      {u"T:\\halvo.quenby.go\\missing.config", false},
      {u"U:\\admin.quenby.go\\web.config", false},  // U: has no folder
      {u"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(access.fileExists(c.path), c.exists) << text::toUtf8(c.path);
  }
}

TEST_F(PosixFiles, ReadsWholeFilesAndNothingElse) {
  const SystemFileAccess access = files();
  EXPECT_EQ(access.readTextFile(u"T:\\halvo.quenby.go\\web.config"),
            u"<add key=\"DbServerIp\" value=\"10.1.2.3\" />");
  EXPECT_EQ(access.readTextFile(u"T:\\empty.config"), u"");
  EXPECT_EQ(access.readTextFile(u"T:\\halvo.quenby.go"), u"");  // a folder
  EXPECT_EQ(access.readTextFile(u"T:\\missing.config"), u"");
  EXPECT_EQ(access.readTextFile(u"U:\\admin.quenby.go\\web.config"), u"");
}

// Root reads every file, so as root (as the tests run here) the reading is
// done in a child process that has become the unprivileged user 65534.
TEST_F(PosixFiles, UnreadableFileReadsAsEmpty) {
  write("t/locked.config", "<add key=\"DbServerIp\" value=\"10.1.2.3\" />");
  ::chmod((root_ / "t" / "locked.config").c_str(), 0);
  // mkdtemp made the folder for its owner only; the other user must reach the file.
  ::chmod(root_.c_str(), 0755);
  const SystemFileAccess access = files();
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
          std::fputs("can't become user 65534\n", stderr);
          std::_Exit(2);
        }
        const bool exists = access.fileExists(u"T:\\locked.config");
        const Text text = access.readTextFile(u"T:\\locked.config");
        std::fprintf(stderr, "exists %d, %zu characters read\n", exists, text.size());
        std::_Exit(exists && text.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
