#include "odbc_db/odbc_model/odbc_handles.h"

#include <utility>

#include "odbc_db/odbc_model/odbc_call.h"

namespace odbcmodel {

OdbcHandle::OdbcHandle(OdbcHandle&& other) noexcept
    : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)) {}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
  if (this != &other) {
    reset();
    type_ = other.type_;
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

OdbcHandle OdbcHandle::allocate(int16_t type, void* parent, int16_t parentType, DiagLog& log) {
  SQLHANDLE h = SQL_NULL_HANDLE;
  if (parent == nullptr) return {};
  const SQLRETURN rc =
      checked("SQLAllocHandle", SQLAllocHandle(type, parent, &h), parentType, parent, log);
  if (!succeeded(rc) || h == SQL_NULL_HANDLE) return {};
  return OdbcHandle(type, h);
}

void OdbcHandle::reset() {
  // A statement still holding results is cancelled by the driver here (it
  // sends ATTENTION); nothing useful can be done with a failure at this point.
  if (handle_ != nullptr) SQLFreeHandle(type_, std::exchange(handle_, nullptr));
}

namespace {

// Made by the first caller; a function-local static is initialised once even
// when several threads get here together.
class Environment {
 public:
  Environment() {
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
      env_ = SQL_NULL_HANDLE;
      return;
    }
    DiagLog log;
    const SQLRETURN rc = checked(
        "SQLSetEnvAttr",
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        SQL_HANDLE_ENV, env_, log);
    if (!succeeded(rc)) {
      SQLFreeHandle(SQL_HANDLE_ENV, env_);
      env_ = SQL_NULL_HANDLE;
    }
  }
  // Connections leaked past exit keep the environment busy; the driver
  // manager then refuses the free, which is harmless at that point.
  ~Environment() {
    if (env_ != SQL_NULL_HANDLE) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  SQLHENV get() const { return env_; }

 private:
  SQLHENV env_ = SQL_NULL_HANDLE;
};

}  // namespace

void* environment() {
  static Environment env;
  return env.get();
}

}  // namespace odbcmodel
