#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "odbc_db/odbc_model/link_socket.h"

namespace odbcmodel {
namespace {

// Calls `visit(fd, inode)` for every socket descriptor of this process.
template <class Visit>
void forEachSocket(Visit visit) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return;
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    struct stat st {};
    if (::fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode)) {
      visit(static_cast<int>(fd), static_cast<uint64_t>(st.st_ino));
    }
  }
  ::closedir(dir);
}

// An IPv4 or IPv6 stream socket with a peer: a TCP connection, not the
// driver's wake-up pair or anything else it may hold.
bool connectedTcp(int fd) {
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

SocketCensus takeSocketCensus() {
  SocketCensus census;
  forEachSocket([&](int, uint64_t inode) { census.inodes.push_back(inode); });
  std::sort(census.inodes.begin(), census.inodes.end());
  return census;
}

LinkSocket LinkSocket::foundSince(const SocketCensus& before) {
  int found = -1;
  int count = 0;
  forEachSocket([&](int fd, uint64_t inode) {
    if (std::binary_search(before.inodes.begin(), before.inodes.end(), inode)) return;
    if (!connectedTcp(fd)) return;
    found = fd;
    ++count;
  });
  if (count != 1) return {};
  // Our own descriptor of that socket: the driver may close its own (and the
  // number be reused) while this one still names the same socket.
  return LinkSocket(::fcntl(found, F_DUPFD_CLOEXEC, 0));
}

int64_t LinkSocket::millisecondsSinceData() const {
  if (fd_ < 0) return -1;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return -1;
  return info.tcpi_last_data_recv;
}

bool LinkSocket::shutDown() const { return fd_ >= 0 && ::shutdown(fd_, SHUT_RDWR) == 0; }

void LinkSocket::reset() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace odbcmodel
