#include "odbc_db/odbc_model/link_socket.h"

#include <utility>

namespace odbcmodel {

LinkSocket::~LinkSocket() { reset(); }

LinkSocket::LinkSocket(LinkSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LinkSocket& LinkSocket::operator=(LinkSocket&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

}  // namespace odbcmodel
