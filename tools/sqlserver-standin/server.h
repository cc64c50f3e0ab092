// The listening socket and one thread per accepted connection.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "session.h"

namespace standin {

class Server {
 public:
  explicit Server(ServerState& state) : state_(state) {}
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens on an IPv4 loopback address. Empty on success, else the reason.
  std::string listen(const std::string& address, int port);
  // Accepts until stop(); returns once every connection has ended.
  void run();
  // From another thread (or after a signal): no new connections, every session woken.
  void stop();

 private:
  struct Running {
    std::unique_ptr<Session> session;
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void reapFinished();

  ServerState& state_;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::mutex mutex_;
  std::list<Running> running_;
  int nextId_ = 1;
};

}  // namespace standin
