#pragma once
// COM and OLE Automation: the system's own on Windows, the project's subset elsewhere.
#if defined(_WIN32)
// clang-format off
#include <windows.h>  // before oleauto.h and unknwn.h, which need its types
#include <oleauto.h>
#include <unknwn.h>
// clang-format on
#else
#include "core/oleauto_posix.h"
#endif

#include "platform/text.h"

static_assert(sizeof(OLECHAR) == sizeof(char16_t), "OLECHAR must be a UTF-16 unit");

namespace ole {

inline const OLECHAR* chars(const Text& t) { return reinterpret_cast<const OLECHAR*>(t.c_str()); }
inline const char16_t* units(const OLECHAR* s) { return reinterpret_cast<const char16_t*>(s); }

// A new BSTR holding the text (embedded NULs kept); nullptr only when memory fails.
BSTR allocBstr(TextView t);
// The BSTR's characters up to its first NUL; nullptr gives empty text.
Text textUpToNul(BSTR b);

// RAII owner of one BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(TextView t) : b_(allocBstr(t)) {}
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return b_; }
  BSTR release() {
    BSTR b = b_;
    b_ = nullptr;
    return b;
  }

 private:
  BSTR b_ = nullptr;
};

}  // namespace ole
