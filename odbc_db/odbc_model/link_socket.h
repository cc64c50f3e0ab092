#pragma once
// The TCP socket under one ODBC connection. The driver does not hand it out,
// so it is recognised by where it appeared while the connection was made: a
// new descriptor takes the lowest free number, so the driver's socket takes
// one of the numbers that were the first free ones before, and it must be the
// only connected TCP socket among them. It is kept by number and identity
// (inode). Found on Linux (TCP_INFO); elsewhere none is found and nothing is
// done with it (link_socket_win32.cpp).
#include <cstdint>
#include <vector>

namespace odbcmodel {

// The first free descriptor numbers at one moment: a few system calls, however
// many descriptors the process holds (the pool holds two per connection).
// FreeTDS makes its wake-up descriptor, then its socket: the second new one.
struct SocketCensus {
  static constexpr int kNumbers = 4;
  std::vector<int> freeNumbers;  // ascending
};

SocketCensus takeSocketCensus();

class LinkSocket {
 public:
  // The one connected TCP socket among the numbers `before` found free; none
  // when none or several are (another thread connected meanwhile, or the
  // driver held more descriptors than that when it made its socket), so that
  // a socket is never taken for another's.
  static LinkSocket foundSince(const SocketCensus& before);

  bool known() const;

 private:
  friend class HeldSocket;

  int fd_ = -1;
  uint64_t inode_ = 0;
};

// The socket under a running statement through a descriptor of our own (a
// duplicate), made on the statement's thread before anyone else looks at it:
// the driver may close its own descriptor meanwhile and the number be
// reused, while ours still names the same socket. Closed with the holder.
class HeldSocket {
 public:
  // Holds nothing when the number no longer names the socket found.
  explicit HeldSocket(const LinkSocket& socket);
  ~HeldSocket();
  HeldSocket(const HeldSocket&) = delete;
  HeldSocket& operator=(const HeldSocket&) = delete;

  bool held() const { return fd_ >= 0; }
  // How long the socket has received no data, in milliseconds; -1 when that
  // can't be told.
  int64_t millisecondsSinceData() const;
  // Shuts the socket down both ways: a read blocked on it returns at once
  // with the end of the stream.
  bool shutDown() const;

 private:
  int fd_ = -1;
};

}  // namespace odbcmodel
