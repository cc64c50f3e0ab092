// Stores a generic credential as `cmdkey /generic:TARGET /user:USER /pass`
// does (Wine has no cmdkey): scripts/screenshot-windows.sh and the check
// program's Wine test give the tool the stand-in's password this way. The
// password is read from standard input (its first line, UTF-8), never from the
// command line, where other users of the machine could see it. --delete
// removes the credential again.
//   klt-set-credential TARGET USER < password
//   klt-set-credential --delete TARGET
// clang-format off
#include <windows.h>  // before wincred.h, which needs its types
#include <wincred.h>
// clang-format on

#include <string>

namespace {

// Overwrites the plain copies before their memory goes back.
template <typename S>
void wipe(S& s) {
  SecureZeroMemory(s.data(), s.size() * sizeof(typename S::value_type));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--delete") {
    return CredDeleteW(argv[2], CRED_TYPE_GENERIC, 0) ? 0 : 1;
  }
  if (argc != 3) return 2;
  std::string bytes;
  char buffer[256];
  DWORD n = 0;
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  while (bytes.find_first_of("\r\n") == std::string::npos &&
         ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    bytes.append(buffer, n);
  }
  SecureZeroMemory(buffer, sizeof buffer);
  std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
  wipe(bytes);
  std::wstring password(line.size(), L'\0');
  password.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), password.data(),
                          static_cast<int>(password.size()))));
  wipe(line);
  if (password.empty()) return 1;

  CREDENTIALW c{};
  c.Type = CRED_TYPE_GENERIC;
  c.TargetName = argv[1];
  c.UserName = argv[2];
  c.CredentialBlobSize = static_cast<DWORD>(password.size() * sizeof(wchar_t));
  c.CredentialBlob = reinterpret_cast<BYTE*>(password.data());
  c.Persist = CRED_PERSIST_LOCAL_MACHINE;
  const BOOL stored = CredWriteW(&c, 0);
  wipe(password);
  return stored ? 0 : 1;
}
