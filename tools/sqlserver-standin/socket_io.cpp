/*
 * Wraps one accepted socket with blocking reads and writes that retry on EINTR, a poll-based wait
 * and a non-blocking peek. close() and shutdown() take the same mutex, so another thread can wake
 * a blocked call without racing the descriptor being closed.
 */
#include "socket_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace standin {

SocketIo::~SocketIo() { close(); }

void SocketIo::close() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SocketIo::readExact(std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t got = ::recv(fd_, p, n, 0);
    if (got < 0 && errno == EINTR) continue;
    // recv returns 0 when the peer closes in order, so both the end of stream and an error give
    // false, and a short read loops for the rest.
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool SocketIo::discard() {
  std::uint8_t buf[4096];
  for (;;) {
    ssize_t got = ::recv(fd_, buf, sizeof buf, 0);
    if (got < 0 && errno == EINTR) continue;
    return got > 0;
  }
}

bool SocketIo::writeAll(const Bytes& b) {
  std::size_t done = 0;
  while (done < b.size()) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, and so return false, instead of
    // raising SIGPIPE.
    ssize_t sent = ::send(fd_, b.data() + done, b.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

SocketIo::Ready SocketIo::wait(int ms) {
  pollfd p{fd_, POLLIN, 0};
  int n = ::poll(&p, 1, ms);
  // A poll cut short by a signal counts as a timeout, so the caller simply waits again.
  if (n == 0 || (n < 0 && errno == EINTR)) return Ready::kTimeout;
  if (n < 0) return Ready::kClosed;
  if (p.revents & (POLLERR | POLLNVAL)) return Ready::kClosed;
  std::uint8_t probe;
  // POLLIN is also set at the end of stream, so a one-byte peek that consumes nothing tells
  // waiting data apart from a closed peer.
  ssize_t got = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  return got > 0 ? Ready::kData : Ready::kClosed;
}

std::size_t SocketIo::peek(std::uint8_t* p, std::size_t n) {
  ssize_t got = ::recv(fd_, p, n, MSG_PEEK | MSG_DONTWAIT);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void SocketIo::shutdown() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace standin
