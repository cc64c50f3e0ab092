// One client connection: PRELOGIN, LOGIN7, then SQL batches and attentions until the
// client leaves or the server stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "catalog.h"
#include "event_log.h"
#include "login7.h"
#include "packet.h"
#include "scenario.h"
#include "socket_io.h"
#include "sql_engine.h"

namespace standin {

// What all connections share.
struct ServerState {
  Catalog& catalog;
  const Scenario& scenario;
  std::string password;
  EventLog& log;
  std::atomic<int> successfulLogins{0};
  std::atomic<int> openConnections{0};
  std::atomic<bool> stopping{false};
  std::atomic<bool> silent{false};        // silent-from has matched: nobody is answered again
  std::atomic<int> newestConnection{-1};  // the number of the last connection accepted
  std::atomic<int> silentThrough{-1};     // silent-from open-only: connections up to this one
  std::atomic<int> nextSessionId{51};
};

class Session {
 public:
  Session(int fd, int id, std::string peer, ServerState& server);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void run();
  // From another thread: ends a blocked read or write so run() returns.
  void shutdown() { io_.shutdown(); }

 private:
  std::optional<tds::Message> readMessage();
  bool send(std::uint8_t type, const Bytes& payload, std::size_t packetSize);
  // PRELOGIN (answered here) and then the login record; nullopt when the client does not
  // get that far or sends something else.
  std::optional<tds::Message> readLoginRequest();
  // The tls-handshake-failure fault: answers the client's TLS hello with a fatal alert.
  void refuseTlsHandshake(const std::optional<tds::Message>& hello);
  bool handleLogin(const tds::Message& msg);
  void serveRequests();
  // false when the connection must end.
  bool handleBatch(const tds::Message& msg);
  void sendError(int number, int severity, const std::string& text);
  // Sleeps up to ms; true as soon as an ATTENTION packet has been read. Returns early (false)
  // when the peer goes away or the server stops.
  bool pauseWatchingAttention(int ms);
  // A non-blocking look: consumes and reports an ATTENTION packet at the head of the input.
  bool takeAttentionIfPending();
  void logEvent(JsonObject event);
  // silent-from: once the server is silent, a connection reads and drops what comes, never
  // answers and never closes its end, until the client leaves or the server stops. With
  // open-only, only the connections that were open when it matched.
  bool silenced() const {
    return server_.silent &&
           (!server_.scenario.faults.silentOpenOnly || id_ <= server_.silentThrough);
  }
  void staySilent(const char* during, const std::string& statement = "");

  SocketIo io_;
  int id_;
  std::uint16_t spid_;
  std::string peer_;
  ServerState& server_;
  Engine engine_;
  ExecContext ctx_;
  tds::MessageAssembler assembler_;
  std::size_t packetSize_ = tds::kDefaultPacketSize;
  bool peerGone_ = false;
};

}  // namespace standin
