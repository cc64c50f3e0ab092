// The settings template of the Windows zip, read by the program's own settings
// code as shipped: no line the program would refuse (each one would stop its
// start with the 运行时异常 box), the telephone number set, backend ado.
// zip-settings.sh runs it under Wine with KLT_PACKAGE_INI naming the template
// extracted from the zip.
#include <gtest/gtest.h>
#include <windows.h>

#include "shell/settings/settings_win32.h"

namespace {

Text environment(const wchar_t* name) {
  wchar_t value[2048];
  const DWORD n = GetEnvironmentVariableW(name, value, 2048);
  if (n == 0 || n >= 2048) return {};
  return Text(reinterpret_cast<const char16_t*>(value), n);
}

TEST(PackageSettingsTemplate, IsReadWithoutAProblem) {
  const Text ini = environment(L"KLT_PACKAGE_INI");
  ASSERT_FALSE(ini.empty()) << "KLT_PACKAGE_INI names no template";
  // No credential of this name exists: the password is all that is missing.
  const Text target = u"kestrun-log-tool-package-test-none";
  Text problems, report;
  const Settings settings = win32_settings::loadFrom(ini, target, problems, report);
  EXPECT_EQ(problems, u"");
  EXPECT_FALSE(settings.supportPhoneNumber.empty());
  EXPECT_EQ(report, u"kestrun-log-tool: no database password: no generic credential '" + target +
                        u"' (cmdkey /generic:" + target + u" /user:sa /pass)\n");
  EXPECT_EQ(win32_settings::backendChoice(ini), automation::Backend::ado);
}

}  // namespace
