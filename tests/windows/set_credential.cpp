// Stores a generic credential as `cmdkey /generic:TARGET /user:USER /pass:PASSWORD`
// does (Wine has no cmdkey): scripts/screenshot-windows.sh and the check program's
// Wine test give the tool's password this way; --delete removes it again.
//   klt-set-credential TARGET USER PASSWORD
//   klt-set-credential --delete TARGET
// clang-format off
#include <windows.h>  // before wincred.h, which needs its types
#include <wincred.h>
// clang-format on

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"--delete") == 0) {
    return CredDeleteW(argv[2], CRED_TYPE_GENERIC, 0) ? 0 : 1;
  }
  if (argc != 4) return 2;
  CREDENTIALW c{};
  c.Type = CRED_TYPE_GENERIC;
  c.TargetName = argv[1];
  c.UserName = argv[2];
  c.CredentialBlobSize = static_cast<DWORD>(std::wcslen(argv[3]) * sizeof(wchar_t));
  c.CredentialBlob = reinterpret_cast<BYTE*>(argv[3]);
  c.Persist = CRED_PERSIST_LOCAL_MACHINE;
  return CredWriteW(&c, 0) ? 0 : 1;
}
