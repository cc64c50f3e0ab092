#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "odbc_db/odbc_model/link_socket.h"

namespace odbcmodel {
namespace {

// An IPv4 or IPv6 stream socket with a peer: a TCP connection, not the
// driver's wake-up descriptor or anything else it may hold.
bool connectedTcp(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  int type = 0;
  socklen_t length = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    return false;
  }
  sockaddr_storage address{};
  length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  if (address.ss_family != AF_INET && address.ss_family != AF_INET6) return false;
  length = sizeof address;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

}  // namespace

// Each free number found is held open until all are found, so that the next
// one is the next free number; then all are closed again.
SocketCensus takeSocketCensus() {
  SocketCensus census;
  const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (first < 0) return census;
  census.freeNumbers.push_back(first);
  while (census.freeNumbers.size() < SocketCensus::kNumbers) {
    const int next = ::fcntl(first, F_DUPFD_CLOEXEC, census.freeNumbers.back() + 1);
    if (next < 0) break;
    census.freeNumbers.push_back(next);
  }
  for (const int fd : census.freeNumbers) ::close(fd);
  return census;
}

LinkSocket LinkSocket::foundSince(const SocketCensus& before) {
  int found = -1;
  int count = 0;
  for (const int fd : before.freeNumbers) {
    if (!connectedTcp(fd)) continue;
    found = fd;
    ++count;
  }
  struct stat st {};
  if (count != 1 || ::fstat(found, &st) != 0) return {};
  LinkSocket socket;
  socket.fd_ = found;
  socket.inode_ = static_cast<uint64_t>(st.st_ino);
  return socket;
}

HeldSocket::HeldSocket(const LinkSocket& socket) {
  struct stat st {};
  if (socket.fd_ < 0 || ::fstat(socket.fd_, &st) != 0 || !S_ISSOCK(st.st_mode) ||
      static_cast<uint64_t>(st.st_ino) != socket.inode_) {
    return;
  }
  fd_ = ::fcntl(socket.fd_, F_DUPFD_CLOEXEC, 0);
}

HeldSocket::~HeldSocket() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t HeldSocket::millisecondsSinceData() const {
  if (fd_ < 0) return -1;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return -1;
  return info.tcpi_last_data_recv;
}

bool HeldSocket::shutDown() const { return fd_ >= 0 && ::shutdown(fd_, SHUT_RDWR) == 0; }

}  // namespace odbcmodel
