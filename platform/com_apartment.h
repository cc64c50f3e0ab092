#pragma once
// COM on the calling thread for the span of a scope, apartment-threaded
// (CoInitializeEx, then CoUninitialize when it succeeded). Every thread that
// creates, calls or releases ADO objects holds one; nothing on POSIX, where
// the project's own OLE subset needs no apartment.
namespace platform {

class ComApartment {
 public:
  ComApartment();
  ~ComApartment();  // NOLINT(performance-trivially-destructible): Windows uninitialises COM
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  [[maybe_unused]] bool initialised_ = false;  // Windows: CoInitializeEx succeeded
};

}  // namespace platform
