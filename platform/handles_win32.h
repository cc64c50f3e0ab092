#pragma once
// RAII owners of the Win32 handles the Windows build holds: one template over a
// traits type (empty value, release call), copies deleted, moves transfer
// ownership. COM pointers, BSTRs and VARIANTs have theirs beside the automation
// layer (ComRef, ole::Bstr, FieldValue).
// clang-format off
#include <windows.h>  // before wincred.h, which needs its types
#include <wincred.h>
// clang-format on

#include <utility>

namespace win32 {

template <typename Traits>
class Owned {
 public:
  using H = typename Traits::Handle;

  Owned() = default;
  explicit Owned(H h) : h_(h) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : h_(std::exchange(other.h_, Traits::empty())) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, Traits::empty()));
    return *this;
  }

  H get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::empty(); }
  void reset(H h = Traits::empty()) {
    if (h_ != Traits::empty()) Traits::release(h_);
    h_ = h;
  }
  H release() { return std::exchange(h_, Traits::empty()); }

 private:
  H h_ = Traits::empty();
};

template <typename T, auto Release>
struct NullEmpty {
  using Handle = T;
  static T empty() { return nullptr; }
  static void release(T h) { Release(h); }
};

inline void deleteGdiObject(HGDIOBJ o) { DeleteObject(o); }
inline void closeHandle(HANDLE h) { CloseHandle(h); }
inline void destroyWindow(HWND w) { DestroyWindow(w); }
inline void localFree(HLOCAL p) { LocalFree(p); }
inline void credFree(PCREDENTIALW c) { CredFree(c); }

struct FileTraits {
  using Handle = HANDLE;
  static HANDLE empty() { return INVALID_HANDLE_VALUE; }
  static void release(HANDLE h) { CloseHandle(h); }
};

using Font = Owned<NullEmpty<HFONT, deleteGdiObject>>;
using Brush = Owned<NullEmpty<HBRUSH, deleteGdiObject>>;
using Handle = Owned<NullEmpty<HANDLE, closeHandle>>;
using File = Owned<FileTraits>;  // CreateFileW answers INVALID_HANDLE_VALUE, not null
using Window = Owned<NullEmpty<HWND, destroyWindow>>;
using LocalMemory = Owned<NullEmpty<HLOCAL, localFree>>;
using Credential = Owned<NullEmpty<PCREDENTIALW, credFree>>;  // from CredReadW

// A screen device context for the span of a scope.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace win32
