#pragma once
// The TCP socket under one ODBC connection. The driver does not hand it out,
// so it is recognised by what appeared while the connection was made: the one
// connected stream socket that was not there before. Then it is held through
// a descriptor of our own (a duplicate), which no one else can close or
// reuse. Found on Linux (/proc/self/fd, TCP_INFO); elsewhere none is found and
// nothing is done with it (link_socket_win32.cpp).
#include <cstdint>
#include <vector>

namespace odbcmodel {

// The sockets this process holds at one moment, by identity (inode).
struct SocketCensus {
  std::vector<uint64_t> inodes;  // sorted
};

SocketCensus takeSocketCensus();

class LinkSocket {
 public:
  LinkSocket() = default;
  ~LinkSocket();
  LinkSocket(const LinkSocket&) = delete;
  LinkSocket& operator=(const LinkSocket&) = delete;
  LinkSocket(LinkSocket&& other) noexcept;
  LinkSocket& operator=(LinkSocket&& other) noexcept;

  // The one connected TCP socket open now that `before` did not count; none
  // when none or several appeared (another thread connected meanwhile), so
  // that a socket is never taken for another's.
  static LinkSocket foundSince(const SocketCensus& before);

  bool known() const { return fd_ >= 0; }
  // How long the socket has received no data, in milliseconds; -1 when that
  // can't be told.
  int64_t millisecondsSinceData() const;
  // Shuts the socket down both ways: a read blocked on it returns at once
  // with the end of the stream. The driver's descriptor stays its own.
  bool shutDown() const;
  void reset();

 private:
  explicit LinkSocket(int fd) : fd_(fd) {}

  int fd_ = -1;  // our duplicate of the driver's descriptor
};

}  // namespace odbcmodel
