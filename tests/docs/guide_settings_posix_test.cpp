// The operator guide's Linux settings example (docs/使用说明.md), fed to the settings
// reader as the guide tells the operator to write it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "guide_blocks.h"
#include "shell/settings/settings_posix.h"

namespace {

TEST(OperatorGuide, TheLinuxSettingsExampleIsReadWithoutAComplaint) {
  const std::string example = guidetest::blockFor(
      guidetest::fencedBlocks(guidetest::readFile(guidetest::guidePath()), "ini"),
      "/kestrun-log-tool/settings.ini");
  ASSERT_FALSE(example.empty()) << "one ```ini block naming settings.ini in "
                                << guidetest::guidePath();

  std::string folder = (std::filesystem::temp_directory_path() / "klt-guide-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  std::ofstream(folder + "/settings.ini") << example;
  std::ostringstream report;
  const Settings settings = posix_settings::loadFrom(folder, "from-the-environment", report);
  std::filesystem::remove_all(folder);

  EXPECT_EQ(report.str(), "");
  EXPECT_EQ(settings.supportPhoneNumber, u"0571-12345678");
  EXPECT_EQ(settings.driveFolders,
            (DriveFolders{{u'T', "/mnt/cluster-t"}, {u'U', "/mnt/cluster-u"}}));
}

}  // namespace
