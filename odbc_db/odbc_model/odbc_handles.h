#pragma once
// RAII owners of ODBC handles, and the one process-wide environment.
#include <cstdint>

namespace odbcmodel {

class DiagLog;

// Owns one ODBC handle (SQLFreeHandle on destruction). Move-only. The
// environment and connection types are plain void* on both systems, so this
// header needs no ODBC include.
class OdbcHandle {
 public:
  OdbcHandle() = default;
  ~OdbcHandle() { reset(); }
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& other) noexcept;
  OdbcHandle& operator=(OdbcHandle&& other) noexcept;

  // A new child of `parent` (SQL_HANDLE_DBC, SQL_HANDLE_STMT); empty on failure.
  static OdbcHandle allocate(int16_t type, void* parent, int16_t parentType, DiagLog& log);

  void* get() const { return handle_; }
  int16_t type() const { return type_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset();

 private:
  OdbcHandle(int16_t type, void* handle) : type_(type), handle_(handle) {}

  int16_t type_ = 0;
  void* handle_ = nullptr;
};

// The process-wide ODBC 3 environment, made once on first use (thread-safe);
// null when the driver manager refuses one.
void* environment();

}  // namespace odbcmodel
