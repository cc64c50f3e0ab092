// Stores a generic credential as `cmdkey /generic:TARGET /user:USER /pass:PASSWORD`
// does (Wine has no cmdkey): scripts/screenshot-windows.sh gives the tool the
// stand-in's password this way.
//   klt-set-credential TARGET USER PASSWORD
#include <windows.h>
#include <wincred.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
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
