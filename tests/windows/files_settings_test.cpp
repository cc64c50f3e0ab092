// Windows file access (GetFileAttributesW, the whole file, MultiByteToWideChar)
// and the Windows settings (file beside the program, Credential Manager).
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

#include <string>

#include "shell/settings/settings_win32.h"
#include "tests/support/readme_example.h"
#include "tests/windows/temp_folder.h"
#include "workflow/file_access.h"
#include "workflow/text_file.h"

namespace {

using namespace std::string_literals;

std::wstring w(const Text& t) { return std::wstring(t.begin(), t.end()); }
Text t(const std::wstring& s) { return Text(s.begin(), s.end()); }

TEST(Win32FileAccess, ExistsForFilesAndFoldersWithTheTrailingBackslashRule) {
  TempFolder dir;
  const std::wstring file = dir.write(L"web.config", "x");
  const SystemFileAccess files;
  EXPECT_TRUE(files.fileExists(t(file)));
  EXPECT_TRUE(files.fileExists(t(dir.path())));
  EXPECT_TRUE(files.fileExists(t(dir.path() + L"\\")));  // removed before the test
  EXPECT_TRUE(files.fileExists(u"C:\\"));                // kept after a colon
  EXPECT_FALSE(files.fileExists(t(file + L".missing")));
  EXPECT_FALSE(files.fileExists(u""));
}

TEST(Win32FileAccess, ReadsTheWholeFileAsUtf8OrMarkedUtf16) {
  TempFolder dir;
  struct Case {
    const char* what;
    std::string bytes;
    Text expected;
  };
  const Case cases[] = {
      {"UTF-8", "<add key=\"DbServerIp\" value=\"10.1.2.3\" />\r\n\xE4\xB8\xAD",
       u"<add key=\"DbServerIp\" value=\"10.1.2.3\" />\r\n中"},
      {"UTF-8 mark kept",
       "\xEF\xBB\xBF"
       "a",
       u"\uFEFFa"},
      {"stops at the first zero byte", std::string("ab\0cd", 5), u"ab"},
      {"invalid UTF-8 as U+FFFD",
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {"UTF-16LE after its mark", std::string("\xFF\xFEh\0i\0\0\0j\0", 10), u"hi"},
      {"UTF-16LE without mark", std::string("h\0i\0", 4), u"h"},
      {"empty", "", u""},
  };
  const SystemFileAccess files;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring file = dir.write(L"f" + std::to_wstring(n++) + L".txt", c.bytes);
    EXPECT_EQ(files.readTextFile(t(file)), c.expected);
  }
  EXPECT_EQ(files.readTextFile(t(dir.path())), u"");  // a folder can't be read
  EXPECT_EQ(files.readTextFile(t(dir.path() + L"\\missing")), u"");
}

// The portable decoder (used on Linux) must read a file as this system's
// MultiByteToWideChar does; broken sequences are where decoders differ.
// Not compared: overlong 3-byte forms, UTF-8-encoded surrogates and code
// points beyond U+10FFFF, for which Wine's conversion emits fewer U+FFFD than
// the Unicode "maximal subpart" rule (which the portable decoder follows), so
// they tell Wine from Windows rather than one decoder from the other.
TEST(Win32FileAccess, PortableDecoderAgreesWithTheSystemConversion) {
  TempFolder dir;
  const std::string samples[] = {
      "plain ascii",
      "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",  // 2, 3 and 4 bytes
      "\xC0\xAF",                              // overlong '/'
      "\xE4\xB8",                              // cut short at the end
      "\xE4\xB8x",                             // cut short before ASCII
      "\x80\x80\xBF",                          // stray continuation bytes
      "\xF8\x88\x80\x80\x80",                  // old 5-byte form
      "\xC4\xE3\xBA\xC3",                      // GBK "你好"
  };
  const SystemFileAccess files;
  int n = 0;
  for (const std::string& s : samples) {
    SCOPED_TRACE(n);
    const std::wstring file = dir.write(L"s" + std::to_wstring(n++) + L".txt", s);
    EXPECT_EQ(files.readTextFile(t(file)), decodeTextFile(s));
  }
}

class Win32Settings : public ::testing::Test {
 protected:
  void TearDown() override { CredDeleteW(target_.c_str(), CRED_TYPE_GENERIC, 0); }

  // As `cmdkey /generic:<target> /user:sa /pass:<password>` stores it.
  void storeCredential(const std::wstring& password) {
    CREDENTIALW c{};
    c.Type = CRED_TYPE_GENERIC;
    c.TargetName = target_.data();
    c.UserName = const_cast<wchar_t*>(L"sa");
    c.CredentialBlobSize = static_cast<DWORD>(password.size() * sizeof(wchar_t));
    c.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(password.data()));
    c.Persist = CRED_PERSIST_LOCAL_MACHINE;
    ASSERT_TRUE(CredWriteW(&c, 0)) << GetLastError();
  }

  // Not the program's own target: a run on a real machine leaves that alone.
  std::wstring target_ = L"kestrun-log-tool-test-" + std::to_wstring(GetCurrentProcessId());
  TempFolder dir_;
};

TEST_F(Win32Settings, ReadsThePhoneNumberAndThePasswordFromTheCredential) {
  const std::wstring ini = dir_.write(L"kestrun-log-tool.ini",
                                      "\xEF\xBB\xBF; settings\r\n[kestrun]\r\n"
                                      "supportPhoneNumber = 0571-8888 6666 ; the help desk\r\n"
                                      "backend=odbc\t# not the system's ADO\r\n");
  storeCredential(L"S3cret;pwd=\u5bc6");
  Text problems, report;
  const Settings s = win32_settings::loadFrom(t(ini), t(target_), problems, report);
  EXPECT_EQ(s.supportPhoneNumber, u"0571-8888 6666");
  EXPECT_EQ(s.databasePassword, u"S3cret;pwd=\u5bc6");
  EXPECT_EQ(problems, u"");
  EXPECT_EQ(report, u"");
  EXPECT_EQ(win32_settings::backendChoice(t(ini)), automation::Backend::odbc);
}

// The README's example, saved as Notepad saves it (byte-order mark, CR LF).
TEST_F(Win32Settings, TheReadmeExampleIsReadWithoutAProblem) {
  std::string readme = "Z:" KLT_README_PATH;
  for (char& c : readme) c = c == '/' ? '\\' : c;
  const std::string example = testsupport::readmeExample(readme, "windows-settings");
  ASSERT_NE(example.find("backend="), std::string::npos) << "no windows-settings example in README";
  std::string saved = "\xEF\xBB\xBF";
  for (const char c : example) saved += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::wstring ini = dir_.write(L"kestrun-log-tool.ini", saved);
  storeCredential(L"pw");
  Text problems, report;
  const Settings s = win32_settings::loadFrom(t(ini), t(target_), problems, report);
  EXPECT_EQ(s.supportPhoneNumber, u"0000-0000000");
  EXPECT_EQ(problems, u"");
  EXPECT_EQ(report, u"");
  EXPECT_EQ(win32_settings::backendChoice(t(ini)), automation::Backend::ado);
}

TEST_F(Win32Settings, LinesThatCannotBeUsedAreProblemsAndWhatIsMissingIsReported) {
  const std::wstring ini =
      dir_.write(L"kestrun-log-tool.ini", "databasePassword = plain\nbackend = odbc;\ncolour=1\n");
  Text problems, report;
  const Settings s = win32_settings::loadFrom(t(ini), t(target_), problems, report);
  EXPECT_EQ(s.databasePassword, u"");
  EXPECT_EQ(s.supportPhoneNumber, u"");
  const Text file = u"设置文件 " + t(ini) + u" 第 ";
  EXPECT_EQ(problems,
            file +
                u"1 行：databasePassword 不能写在设置文件中，请用 cmdkey"
                u" /generic:kestrun-log-tool /user:sa /pass 保存在 Windows 凭据管理器中\n" +
                file + u"2 行：backend 只能是 ado 或 odbc，现在是“odbc;”\n" + file +
                u"3 行：未知的设置项 colour");
  const std::wstring r = w(report);
  const std::wstring phoneNumberNotSet =
      L"未设置联系电话（supportPhoneNumber），请在 " + ini + L" 中设置";
  for (const std::wstring& expected : {phoneNumberNotSet, std::wstring(L"no database password")}) {
    EXPECT_NE(r.find(expected), std::wstring::npos) << expected;
  }
  EXPECT_EQ(w(problems + report).find(L"plain"), std::wstring::npos);  // never repeated
  EXPECT_EQ(win32_settings::backendChoice(t(ini)), automation::Backend::ado);
}

// The whole file is read, whatever it holds: a zero byte is a problem of its
// line and the next lines still count; UTF-16 big-endian is read after its mark.
TEST_F(Win32Settings, TheWholeFileIsRead) {
  std::string bigEndian = "\xFE\xFF";
  for (const char c : std::string("supportPhoneNumber = 1\r\nbackend = odbc\r\n")) {
    bigEndian += {'\0', c};
  }
  const struct {
    const char* what;
    std::string bytes;
    const char16_t* phone;
    const char16_t* problem;  // after "设置文件 <ini> 第 "
  } cases[] = {
      {"a zero byte", "supportPhoneNumber = 1\0 ; x\r\nbackend = odbc\r\n"s, u"",
       u"1 行：含有零字节，请把文件保存为 UTF-8 编码"},
      {"UTF-16BE", bigEndian, u"1", nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring ini = dir_.write(L"s" + std::to_wstring(n++) + L".ini", c.bytes);
    Text problems, report;
    const Settings s = win32_settings::loadFrom(t(ini), t(target_), problems, report);
    EXPECT_EQ(s.supportPhoneNumber, c.phone);
    EXPECT_EQ(problems,
              c.problem == nullptr ? Text() : u"设置文件 " + t(ini) + u" 第 " + c.problem);
    EXPECT_EQ(win32_settings::backendChoice(t(ini)), automation::Backend::odbc);
  }
}

TEST_F(Win32Settings, WithoutAFileTheDefaultsHold) {
  const Text missing = t(dir_.path() + L"\\none.ini");
  Text problems, report;
  const Settings s = win32_settings::loadFrom(missing, t(target_), problems, report);
  EXPECT_EQ(s.supportPhoneNumber, u"");
  EXPECT_EQ(problems, u"");  // nothing stops the start
  EXPECT_NE(w(report).find(L"no settings file"), std::wstring::npos);
  EXPECT_NE(report.find(u"未设置联系电话（supportPhoneNumber），请在 " + missing + u" 中设置"),
            Text::npos);
  EXPECT_EQ(win32_settings::backendChoice(missing), automation::Backend::ado);
  // Beside the running program.
  const std::wstring path = w(win32_settings::settingsFilePath());
  EXPECT_NE(path.find(L":\\"), std::wstring::npos);
  EXPECT_EQ(path.substr(path.size() - 21), L"\\kestrun-log-tool.ini");
}

}  // namespace
