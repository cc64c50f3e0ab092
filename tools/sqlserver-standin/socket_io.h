// Blocking I/O on one accepted TCP socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "bytes.h"

namespace standin {

class SocketIo {
 public:
  explicit SocketIo(int fd) : fd_(fd) {}
  ~SocketIo();
  SocketIo(const SocketIo&) = delete;
  SocketIo& operator=(const SocketIo&) = delete;

  // false on end of stream or error.
  bool readExact(std::uint8_t* p, std::size_t n);
  bool writeAll(const Bytes& b);
  // Reads and drops what has arrived (blocking until something does); false at the end.
  bool discard();

  enum class Ready { kData, kTimeout, kClosed };
  // Waits up to ms milliseconds for something to read.
  Ready wait(int ms);
  // Bytes already received, left in place; 0 when none or the peer has gone.
  std::size_t peek(std::uint8_t* p, std::size_t n);
  // Wakes a thread blocked on this socket; safe from another thread, also after close().
  void shutdown();
  // Closes at once, so the peer sees the end without waiting for this object to go.
  void close();

 private:
  std::mutex mutex_;  // guards fd_ against shutdown() racing close() and a reused number
  int fd_;
};

}  // namespace standin
