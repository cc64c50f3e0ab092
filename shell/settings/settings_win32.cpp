// Settings of the Windows program: a settings file beside the executable and
// the password from the Credential Manager (see settings_win32.h). A line of
// the file the tool can't use stops the start (the failed-start box shows it);
// what is missing is reported through OutputDebugString and the start goes on,
// the missing telephone number also in a box before the window.
#include "shell/settings/settings_win32.h"

// clang-format off
#include <windows.h>  // before wincred.h, which needs its types
#include <wincred.h>
// clang-format on

#include <optional>
#include <string>
#include <vector>

#include "platform/handles_win32.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/settings_texts.h"
#include "workflow/text_file.h"

// The build may choose the default backend: -DKLT_DEFAULT_BACKEND=odbc.
#ifndef KLT_DEFAULT_BACKEND
#define KLT_DEFAULT_BACKEND ado
#endif

namespace win32_settings {

namespace {

constexpr automation::Backend kDefaultBackend = automation::Backend::KLT_DEFAULT_BACKEND;

const wchar_t* wide(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }

struct FileSettings {
  Text supportPhoneNumber;
  std::optional<automation::Backend> backend;
  std::vector<Text> problems;
};

Text phoneNumberNotSet(const Text& iniPath) {
  return settings_texts::fill(settings_texts::kPhoneNumberNotSet, {iniPath});
}

void note(Text& report, TextView line) {
  report += u"kestrun-log-tool: ";
  report += line;
  report += u'\n';
}

// The whole file, or false when it can't be opened or read. Not the web.config
// reader (readTextFile), which stops at the first zero byte.
bool readFileBytes(const Text& path, std::string& bytes) {
  const win32::File file(CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  char buffer[4096];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return false;
    if (n == 0) return true;
    bytes.append(buffer, n);
  }
}

FileSettings readSettingsFile(const Text& path, Text& report) {
  FileSettings settings;
  std::string bytes;
  if (!readFileBytes(path, bytes)) {
    note(report, u"no settings file " + path + u"; the caption shows no telephone number");
    return settings;
  }
  const Text content = decodeWholeTextFile(bytes);
  const std::vector<settings_file::Key> keys = {
      {u"supportPhoneNumber",
       [&settings](const Text& value, Text&) -> int32_t {
         settings.supportPhoneNumber = value;
         return 1;
       }},
      {u"backend",
       [&settings](const Text& value, Text& why) -> int32_t {
         if (value != u"ado" && value != u"odbc") {
           why = settings_texts::fill(settings_texts::kBackendValue, {value});
           return 0;
         }
         settings.backend = value == u"ado" ? automation::Backend::ado : automation::Backend::odbc;
         return 1;
       }},
      {u"databasePassword", nullptr, settings_texts::kPasswordRefusedWin32},
  };
  settings.problems = settings_file::read(content, path, keys);
  return settings;
}

Text readCredentialPassword(const Text& target, Text& report) {
  PCREDENTIALW raw = nullptr;
  if (!CredReadW(wide(target), CRED_TYPE_GENERIC, 0, &raw)) {
    note(report, u"no database password: no generic credential '" + target +
                     u"' (cmdkey /generic:" + target + u" /user:sa /pass)");
    return {};
  }
  const win32::Credential credential(raw);
  // cmdkey stores the password as UTF-16 without a terminator; some tools add one.
  const std::size_t units = credential.get()->CredentialBlobSize / sizeof(char16_t);
  Text password(reinterpret_cast<const char16_t*>(credential.get()->CredentialBlob), units);
  while (!password.empty() && password.back() == u'\0') password.pop_back();
  SecureZeroMemory(credential.get()->CredentialBlob, credential.get()->CredentialBlobSize);
  if (password.empty()) note(report, u"the credential '" + target + u"' holds an empty password");
  return password;
}

}  // namespace

Text settingsFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return Text(kSettingsFileName);
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
  return Text(reinterpret_cast<const char16_t*>(folder.c_str()), folder.size()) + kSettingsFileName;
}

Settings loadFrom(const Text& iniPath, const Text& credentialTarget, Text& problems, Text& report) {
  Settings settings;
  const FileSettings file = readSettingsFile(iniPath, report);
  settings.supportPhoneNumber = file.supportPhoneNumber;
  if (settings.supportPhoneNumber.empty()) note(report, phoneNumberNotSet(iniPath));
  for (const Text& problem : file.problems) {
    if (!problems.empty()) problems += u'\n';
    problems += problem;
  }
  settings.databasePassword = readCredentialPassword(credentialTarget, report);
  return settings;
}

automation::Backend backendChoice(const Text& iniPath) {
  Text ignored;
  return readSettingsFile(iniPath, ignored).backend.value_or(kDefaultBackend);
}

}  // namespace win32_settings

int32_t loadSettings(Settings& settings, Text& refusal, StartNotice& notice) {
  Text report;
  const Text iniPath = win32_settings::settingsFilePath();
  settings =
      win32_settings::loadFrom(iniPath, Text(win32_settings::kCredentialTarget), refusal, report);
  if (!report.empty()) OutputDebugStringW(reinterpret_cast<const wchar_t*>(report.c_str()));
  if (!refusal.empty()) return 0;
  if (settings.supportPhoneNumber.empty()) {
    notice.warning = false;
    notice.text = win32_settings::phoneNumberNotSet(iniPath);
  }
  return 1;
}
