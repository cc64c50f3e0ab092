/*
 * Accepts TCP connections on a loopback IPv4 address and gives each one its own thread running a
 * Session, with all sessions sharing one ServerState. listen() must succeed before run(). run()
 * polls the listening socket and a wake pipe, reaping finished threads on every pass. Once stop()
 * has set the stopping flag or written a byte to the pipe, run() shuts down each remaining session
 * and joins its thread.
 */
#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace standin {

Server::~Server() {
  stop();
  if (listenFd_ >= 0) ::close(listenFd_);
  // An end still at -1 was never opened, for example when listen() failed before pipe2.
  for (int fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
  }
}

std::string Server::listen(const std::string& address, int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
    return "'" + address + "' is not an IPv4 address";
  }
  if ((ntohl(sa.sin_addr.s_addr) >> 24) != 127) {
    return "'" + address + "' is not a loopback address (127.x.y.z)";
  }
  // run() polls the read end of this pipe so that stop() ends the wait at once rather than after
  // the one-second timeout.
  if (::pipe2(wakePipe_, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return std::string("socket: ") + std::strerror(errno);
  int one = 1;
  // Lets a restarted stand-in take the address while old connections sit in TIME_WAIT; a
  // second live listener on the same address still fails to bind.
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    return "cannot bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
  }
  if (::listen(listenFd_, 1024) != 0) return std::string("listen: ") + std::strerror(errno);
  return "";
}

// Each finished flag is set as its thread's last act, so joining a flagged thread returns at once.
void Server::reapFinished() {
  std::lock_guard lock(mutex_);
  for (auto it = running_.begin(); it != running_.end();) {
    if (*it->finished) {
      it->thread.join();
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

void Server::run() {
  while (!state_.stopping) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    // The one-second timeout rechecks stopping even without a wake byte, and EINTR simply loops
    // again; any other poll error leaves the loop but still shuts the sessions down.
    if (::poll(fds, 2, 1000) < 0 && errno != EINTR) break;
    reapFinished();
    // Any event on the pipe, data or error, ends accepting.
    if (state_.stopping || fds[1].revents) break;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) continue;  // the client gave up already, or out of descriptors for now
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char ip[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    std::string peerText = std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port));

    std::lock_guard lock(mutex_);
    // A std::list keeps each element's address fixed, so the raw Session pointer handed to the
    // thread stays valid until reapFinished joins it and erases the entry.
    Running& r = running_.emplace_back();
    r.session = std::make_unique<Session>(fd, nextId_++, peerText, state_);
    r.finished = std::make_shared<std::atomic<bool>>(false);
    Session* session = r.session.get();
    auto finished = r.finished;
    r.thread = std::thread([session, finished] {
      session->run();
      *finished = true;
    });
  }
  // Wake every session and wait for it; each logs its own close.
  std::list<Running> left;
  {
    std::lock_guard lock(mutex_);
    // Shutting each session down makes its blocked reads return, so the joins below can finish.
    for (Running& r : running_) r.session->shutdown();
    // Moving the list out lets the joins run without holding mutex_.
    left.swap(running_);
  }
  for (Running& r : left) r.thread.join();
}

void Server::stop() {
  state_.stopping = true;
  if (wakePipe_[1] >= 0) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(wakePipe_[1], &c, 1);
  }
}

}  // namespace standin
