// The operator guide's Windows settings example (docs/使用说明.md), fed to the Windows
// settings reader as the guide tells the operator to write it, run under Wine.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

#include <string>

#include "guide_blocks.h"
#include "shell/settings/settings_win32.h"

namespace {

TEST(OperatorGuide, TheWindowsSettingsExampleIsReadWithoutAComplaint) {
  const std::string example = guidetest::blockFor(
      guidetest::fencedBlocks(guidetest::readFile(guidetest::guidePath()), "ini"),
      "kestrun-log-tool.ini");
  ASSERT_FALSE(example.empty()) << "one ```ini block naming kestrun-log-tool.ini";

  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring ini = std::wstring(base) + L"klt-guide-" +
                           std::to_wstring(GetCurrentProcessId()) + L"-kestrun-log-tool.ini";
  HANDLE file = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, example.data(), static_cast<DWORD>(example.size()), &written, nullptr);
  CloseHandle(file);
  // The password as cmdkey stores it, under a target of this test's own.
  std::wstring target = L"kestrun-log-tool-guide-" + std::to_wstring(GetCurrentProcessId());
  std::wstring password = L"x";
  CREDENTIALW c{};
  c.Type = CRED_TYPE_GENERIC;
  c.TargetName = target.data();
  c.UserName = const_cast<wchar_t*>(L"sa");
  c.CredentialBlobSize = static_cast<DWORD>(password.size() * sizeof(wchar_t));
  c.CredentialBlob = reinterpret_cast<BYTE*>(password.data());
  c.Persist = CRED_PERSIST_LOCAL_MACHINE;
  ASSERT_TRUE(CredWriteW(&c, 0));

  const Text iniPath(ini.begin(), ini.end());
  Text problems;
  Text report;
  const Settings settings =
      win32_settings::loadFrom(iniPath, Text(target.begin(), target.end()), problems, report);
  const automation::Backend backend = win32_settings::backendChoice(iniPath);
  CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0);
  DeleteFileW(ini.c_str());

  EXPECT_EQ(text::toUtf8(problems), "");
  EXPECT_EQ(text::toUtf8(report), "");
  EXPECT_EQ(settings.supportPhoneNumber, u"0571-12345678");
  EXPECT_EQ(backend, automation::Backend::ado);
}

}  // namespace
