/*
 * Serves one TDS client connection: it reads packets into messages, handles an optional PRELOGIN
 * and then LOGIN7, and then serves SQL batches and attentions until the peer leaves, the server
 * stops or a fault ends the connection. State shared with every other session lives in
 * ServerState: the catalog, the scenario, counters, the silence marks and the log. Scenario faults
 * are applied at fixed points: no-answer at connect, a silence check before each stage, delays
 * that watch for ATTENTION, a TLS refusal after PRELOGIN, and statement faults inside runBatch,
 * whose replies stream out through a SocketSink.
 */
#include "session.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "batch.h"
#include "prelogin.h"
#include "text.h"
#include "tokens.h"

namespace standin {
namespace {

constexpr std::uint32_t kProgramVersion = 0x0F0007D0;  // 15.0.2000
constexpr std::uint32_t kTds72 = 0x72090002;

// User sessions are numbered from 51, as on SQL Server, passing over the ids of the
// scenario's open transactions so that a session id names one session.
std::uint16_t takeSessionId(ServerState& server) {
  // When the counter passes 32767 it wraps: id 51 is handed out and the next call starts at 52.
  // Reserved ids are skipped by looping again.
  for (;;) {
    int id = server.nextSessionId++;
    if (id > 32767) {
      server.nextSessionId = 52;
      id = 51;
    }
    if (!server.catalog.sessionIdReserved(id)) return static_cast<std::uint16_t>(id);
  }
}

}  // namespace

Session::Session(int fd, int id, std::string peer, ServerState& server)
    : io_(fd),
      id_(id),
      spid_(takeSessionId(server)),
      peer_(std::move(peer)),
      server_(server),
      engine_(server.catalog, server.scenario, u"SQLSTANDIN") {
  // handleBatch reads this as the newest connection at the moment a silent-from statement runs.
  server.newestConnection = id;
}

void Session::logEvent(JsonObject event) { server_.log.write(std::move(event.num("conn", id_))); }

// From here on, input is read and dropped until the peer closes or the server stops; nothing is
// ever sent back.
void Session::staySilent(const char* during, const std::string& statement) {
  JsonObject event;
  event.str("event", "fault").str("fault", "silent").str("during", during);
  if (!statement.empty()) event.str("statement", statement);
  logEvent(std::move(event));
  while (!server_.stopping && io_.discard()) {
  }
}

// peerGone_ is set only when a read fails. On a protocol error it stays false, and the caller just
// ends the connection.
std::optional<tds::Message> Session::readMessage() {
  for (;;) {
    std::uint8_t head[tds::kHeaderSize];
    if (!io_.readExact(head, sizeof head)) {
      peerGone_ = true;
      return std::nullopt;
    }
    tds::PacketHeader h;
    if (!tds::parseHeader(head, h)) {
      logEvent(JsonObject().str("event", "protocol-error").str("detail", "packet length below 8"));
      return std::nullopt;
    }
    if (!tds::isClientPacketType(h.type)) {
      // Checked before waiting for the payload: a stray protocol's bytes would otherwise
      // make a length that never arrives.
      logEvent(JsonObject()
                   .str("event", "protocol-error")
                   .str("detail", "not a TDS client packet type: " + std::to_string(h.type)));
      return std::nullopt;
    }
    Bytes payload(h.length - tds::kHeaderSize);
    if (!io_.readExact(payload.data(), payload.size())) {
      peerGone_ = true;
      return std::nullopt;
    }
    // A message may span several packets; on kNeedMore the loop reads the next header.
    switch (assembler_.addPacket(h, payload.data(), payload.size())) {
      case tds::MessageAssembler::Result::kNeedMore:
        continue;
      case tds::MessageAssembler::Result::kComplete:
        return assembler_.take();
      case tds::MessageAssembler::Result::kError:
        logEvent(JsonObject().str("event", "protocol-error").str("detail", assembler_.error()));
        return std::nullopt;
    }
  }
}

// The payload is cut into packets of at most packetSize, each stamped with this session's spid.
bool Session::send(std::uint8_t type, const Bytes& payload, std::size_t packetSize) {
  return io_.writeAll(tds::frameMessage(type, payload, packetSize, spid_));
}

void Session::run() {
  int open = ++server_.openConnections;
  logEvent(JsonObject().str("event", "open").str("peer", peer_).num("open", open));
  // no-answer is checked before anything is read, so the client's PRELOGIN is swallowed too.
  if (server_.scenario.faults.noAnswer) {
    logEvent(JsonObject().str("event", "fault").str("fault", "no-answer"));
    while (!server_.stopping && io_.discard()) {
    }
  } else if (silenced()) {
    staySilent("connect");
  } else if (auto login = readLoginRequest(); login && handleLogin(*login)) {
    serveRequests();
  }
  // The connection's end rolls its transaction back.
  server_.catalog.endTransaction(spid_);
  io_.close();
  open = --server_.openConnections;
  logEvent(JsonObject().str("event", "close").num("open", open));
}

// PRELOGIN is optional: if the first message is something else, it is checked as the login itself.
std::optional<tds::Message> Session::readLoginRequest() {
  auto msg = readMessage();
  if (msg && msg->type == tds::kPrelogin) {
    auto req = tds::parsePrelogin(msg->payload);
    if (!req) {
      logEvent(JsonObject().str("event", "protocol-error").str("detail", "malformed PRELOGIN"));
      return std::nullopt;
    }
    if (silenced()) {
      staySilent("prelogin");
      return std::nullopt;
    }
    // A client that offers no encryption logs in without TLS whatever the server.
    const bool tls = server_.scenario.faults.tlsHandshakeFailure &&
                     req->encryption.value_or(0) != tds::kEncryptNotSupported;
    const std::uint8_t encryption = tls ? tds::kEncryptOff : tds::kEncryptNotSupported;
    logEvent(JsonObject()
                 .str("event", "prelogin")
                 .num("client_encryption", req->encryption.value_or(0))
                 .num("encryption", encryption));
    if (!send(tds::kReply, tds::buildPreloginReply(encryption), packetSize_)) return std::nullopt;
    // After the PRELOGIN reply the next message is either LOGIN7 or, when TLS was asked for, the
    // client's TLS hello.
    msg = readMessage();
    if (tls) {
      refuseTlsHandshake(msg);
      return std::nullopt;
    }
  }
  if (!msg) return std::nullopt;
  if (silenced()) {
    staySilent("login");
    return std::nullopt;
  }
  if (msg->type == tds::kTds5Login) {
    // Only TDS 7.x is served; a 5.0 login also carries its password in clear text.
    logEvent(JsonObject().str("event", "login").str("tds", "5.0").str("outcome", "refused"));
    return std::nullopt;
  }
  if (msg->type != tds::kLogin7) {
    logEvent(JsonObject()
                 .str("event", "protocol-error")
                 .str("detail", "expected a login, got packet type " + std::to_string(msg->type)));
    return std::nullopt;
  }
  return msg;
}

void Session::refuseTlsHandshake(const std::optional<tds::Message>& hello) {
  // ENCRYPT_OFF: the login travels inside TLS, whose handshake comes in PRELOGIN packets.
  if (!hello || hello->type != tds::kPrelogin || !tds::isTlsHandshake(hello->payload)) {
    logEvent(JsonObject().str("event", "protocol-error").str("detail", "expected a TLS hello"));
    return;
  }
  logEvent(JsonObject().str("event", "fault").str("fault", "tls-handshake-failure"));
  send(tds::kPrelogin, tds::tlsHandshakeFailureAlert(), packetSize_);
}

// The loop checks the stopping flag only between messages; a request type other than a batch or an
// attention gets error 50000, but the connection stays open.
void Session::serveRequests() {
  while (!server_.stopping) {
    auto msg = readMessage();
    if (!msg) return;
    if (silenced()) {
      staySilent("request");
      return;
    }
    if (msg->type == tds::kSqlBatch) {
      if (!handleBatch(*msg)) return;
    } else if (msg->type == tds::kAttention) {
      // Nothing is running: acknowledge at once.
      logEvent(JsonObject().str("event", "attention").str("during", "idle"));
      tds::TokenWriter w;
      w.done(tds::kDoneAttention, tds::kCmdNone, 0);
      if (!send(tds::kReply, w.take(), packetSize_)) return;
    } else {
      logEvent(JsonObject().str("event", "unsupported-request").num("type", msg->type));
      sendError(50000, 16,
                "sqlserver-standin serves SQL batches only (request type " +
                    std::to_string(msg->type) + ").");
    }
  }
}

// A failed send is ignored here; the next readMessage finds out that the peer is gone.
void Session::sendError(int number, int severity, const std::string& text) {
  tds::TokenWriter w;
  w.message(engine_.message(number, severity, text));
  w.done(tds::kDoneError, tds::kCmdNone, 0);
  send(tds::kReply, w.take(), packetSize_);
}

// The login event is built once and finished with an outcome on each path before it is logged.
bool Session::handleLogin(const tds::Message& msg) {
  auto login = tds::decodeLogin7(msg.payload);
  if (!login) {
    logEvent(JsonObject().str("event", "protocol-error").str("detail", "malformed LOGIN7"));
    return false;
  }
  const std::string user = utf16ToUtf8(login->userName);
  const std::string requestedDb = utf16ToUtf8(login->database);
  JsonObject event;
  event.str("event", "login")
      .str("tds", tds::tdsVersionName(login->tdsVersion))
      .str("user", user)
      .str("database", requestedDb)
      .str("server", utf16ToUtf8(login->serverName))
      .str("application", utf16ToUtf8(login->appName))
      .str("host", utf16ToUtf8(login->hostName))
      .str("library", utf16ToUtf8(login->libraryName));

  if (login->tdsVersion < kTds72) {
    // Before 7.2, DONE counts and message line numbers are shorter than what this server
    // encodes; rather than send replies such a client misreads, refuse it.
    logEvent(std::move(event.str("outcome", "refused")));
    return false;
  }
  const std::uint32_t replyVersion = std::min(login->tdsVersion, tds::kTds74);

  const Faults& faults = server_.scenario.faults;
  // An attention during the delay is consumed and the login goes on; the login is abandoned only
  // when the delay ended because the peer left or the server is stopping.
  if (faults.loginDelayMs > 0 && !pauseWatchingAttention(faults.loginDelayMs) &&
      (peerGone_ || server_.stopping)) {
    logEvent(std::move(event.str("outcome", "abandoned")));
    return false;
  }
  if (silenced()) {
    staySilent("login");
    return false;
  }

  tds::TokenWriter w;
  // The DONE goes after any messages already in w, and it is sent at the default packet size
  // because no size has been agreed yet.
  auto fail = [&](const char* outcome, int number) {
    logEvent(std::move(event.str("outcome", outcome).num("error", number)));
    w.done(tds::kDoneError, tds::kCmdNone, 0);
    send(tds::kReply, w.take(), tds::kDefaultPacketSize);
    return false;
  };
  // successfulLogins only ever grows here, so with refuseLoginsAfter 2 every login after the
  // second successful one is refused, even once those two sessions have closed.
  if (faults.refuseLoginsAfter && server_.successfulLogins >= *faults.refuseLoginsAfter) {
    w.message(engine_.message(
        17809, 20,
        "Could not connect because the maximum number of '" +
            std::to_string(*faults.refuseLoginsAfter) +
            "' user connections has already been reached. The system administrator can use "
            "sp_configure to increase the maximum value. The connection has been closed."));
    return fail("connection-limit", 17809);
  }
  const std::string loginFailed = "Login failed for user '" + user + "'.";
  if (!equalsNoCase(user, "sa") || utf16ToUtf8(login->password) != server_.password) {
    w.message(engine_.message(18456, 14, loginFailed));
    // The client gets error 18456 in both cases; only the logged outcome tells an unknown user
    // from a wrong password.
    return fail(equalsNoCase(user, "sa") ? "wrong-password" : "unknown-user", 18456);
  }
  auto database = server_.catalog.canonicalName(requestedDb.empty() ? "master" : requestedDb);
  if (!database) {
    w.message(engine_.message(
        4060, 11,
        "Cannot open database \"" + requestedDb + "\" requested by the login. The login failed."));
    w.message(engine_.message(18456, 14, loginFailed));
    return fail("unknown-database", 4060);
  }

  ctx_.database = *database;
  ctx_.session = {spid_, user, utf16ToUtf8(login->hostName), utf16ToUtf8(login->appName)};
  // For example, a client asking 0 counts as the default size, and a client asking more than
  // kMaxPacketSize is clamped, unless the scenario fixes a size, which wins whatever was asked.
  std::size_t asked = login->packetSize ? login->packetSize : tds::kDefaultPacketSize;
  std::size_t size = server_.scenario.packetSize > 0
                         ? static_cast<std::size_t>(server_.scenario.packetSize)
                         : std::clamp(asked, tds::kMinPacketSize, tds::kMaxPacketSize);
  w.envChange(tds::kEnvDatabase, utf8ToUtf16(*database), u"master");
  w.message(engine_.message(5701, 0, "Changed database context to '" + *database + "'.", 2));
  w.envChangeCollation();
  w.envChange(tds::kEnvLanguage, u"us_english", u"");
  w.message(engine_.message(5703, 0, "Changed language setting to us_english."));
  w.loginAck(replyVersion, u"Microsoft SQL Server", kProgramVersion);
  w.envChange(tds::kEnvPacketSize, utf8ToUtf16(std::to_string(size)),
              utf8ToUtf16(std::to_string(asked)));
  w.done(tds::kDoneFinal, tds::kCmdNone, 0);
  // The login counts before its reply is sent, so a login whose reply fails to go out still uses
  // up a slot.
  ++server_.successfulLogins;
  logEvent(std::move(event.str("outcome", "ok")
                         .num("packet_size", static_cast<std::int64_t>(size))
                         .num("session", spid_)));
  if (!send(tds::kReply, w.take(), tds::kDefaultPacketSize)) return false;
  // Only later replies use the agreed size; the login reply itself went out at the default size.
  packetSize_ = size;
  return true;
}

// Only a complete header is looked at, and nothing is consumed unless it is an ATTENTION; the
// whole packet is then read using the length from the header. Any other data, or a partial header,
// is left in the socket.
bool Session::takeAttentionIfPending() {
  std::uint8_t head[tds::kHeaderSize];
  if (io_.peek(head, sizeof head) < sizeof head) return false;
  tds::PacketHeader h;
  if (!tds::parseHeader(head, h) || h.type != tds::kAttention) return false;
  Bytes packet(h.length);
  if (!io_.readExact(packet.data(), packet.size())) {
    peerGone_ = true;
    return false;
  }
  return true;
}

// Returns true only when an attention was consumed; the deadline, a server stop or a closed peer
// make it return false. It waits in steps of at most 50 ms, so a 120 ms pause runs 50, 50 and then
// 20.
bool Session::pauseWatchingAttention(int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool otherInput = false;  // a request waits in the socket: it is not ours to read yet
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0 || server_.stopping) return false;
    int step = static_cast<int>(std::min<long long>(left, 50));
    // Once a request is known to be waiting, wait() would report data at once on every step, so
    // the rest of the delay is slept out instead.
    if (otherInput) {
      std::this_thread::sleep_for(std::chrono::milliseconds(step));
      continue;
    }
    switch (io_.wait(step)) {
      case SocketIo::Ready::kTimeout:
        break;
      case SocketIo::Ready::kClosed:
        peerGone_ = true;
        return false;
      case SocketIo::Ready::kData:
        if (takeAttentionIfPending()) return true;
        if (peerGone_) return false;
        std::uint8_t head[tds::kHeaderSize];
        if (io_.peek(head, sizeof head) == sizeof head)
          otherInput = true;
        else
          std::this_thread::sleep_for(std::chrono::milliseconds(std::min(step, 5)));
        break;
    }
  }
}

namespace {

// Streams a batch reply through the framer as statements finish.
class SocketSink : public ReplySink {
 public:
  SocketSink(tds::MessageFramer& framer, SocketIo& io, std::function<bool()> attention,
             std::function<bool(int)> pause, std::function<bool()> silenced)
      : framer_(framer),
        io_(io),
        attention_(std::move(attention)),
        pause_(std::move(pause)),
        silenced_(std::move(silenced)) {}
  // Only packets the framer has completed are written. After the first failed write, framing goes
  // on but nothing more is sent.
  void send(const Bytes& tokens) override {
    framer_.append(tokens);
    if (ok_) ok_ = io_.writeAll(framer_.takeReady());
  }
  bool attentionArrived() override { return attention_(); }
  bool pause(int ms) override { return pause_(ms); }
  bool silenced() override { return silenced_(); }
  bool ok() const { return ok_; }

 private:
  tds::MessageFramer& framer_;
  SocketIo& io_;
  std::function<bool()> attention_;
  std::function<bool(int)> pause_;
  std::function<bool()> silenced_;
  bool ok_ = true;
};

}  // namespace

bool Session::handleBatch(const tds::Message& msg) {
  // Skip ALL_HEADERS; its first four bytes give its whole length.
  ByteReader r(msg.payload.data(), msg.payload.size());
  // The length of ALL_HEADERS counts its own four bytes, so anything under 4, or longer than the
  // payload, is malformed.
  std::uint32_t headers = r.u32le();
  if (r.failed() || headers < 4 || headers > msg.payload.size()) {
    logEvent(JsonObject().str("event", "protocol-error").str("detail", "bad ALL_HEADERS"));
    return false;
  }
  std::size_t start = headers;
  // A trailing odd byte is dropped by the integer division.
  std::size_t units = (msg.payload.size() - start) / 2;
  std::string text = utf16ToUtf8(utf16leToString(msg.payload.data() + start, units));
  logEvent(JsonObject().str("event", "batch").str("database", ctx_.database).str("text", text));

  tds::MessageFramer framer(tds::kReply, packetSize_, spid_);
  const Faults& faults = server_.scenario.faults;
  BatchOutcome outcome;
  bool delayed = faults.batchDelayMs > 0;
  // An attention that arrives during the batch delay is remembered and reported at runBatch's
  // first check.
  bool attentionDuringDelay = delayed && pauseWatchingAttention(faults.batchDelayMs);
  if (peerGone_ || server_.stopping) return false;
  SocketSink sink(
      framer, io_,
      [&] {
        if (attentionDuringDelay) return true;
        return takeAttentionIfPending();
      },
      [&](int ms) { return pauseWatchingAttention(ms); }, [&] { return silenced(); });
  outcome = runBatch(engine_, ctx_, text, faults, sink);
  if (!outcome.silentAt.empty()) {
    // silentThrough marks the newest connection open at this moment, so connections that arrive
    // later can be told apart.
    server_.silentThrough = server_.newestConnection.load();
    server_.silent = true;
  }

  if (outcome.end == BatchOutcome::End::kAttention) {
    logEvent(JsonObject().str("event", "attention").str("during", "batch"));
  }
  // Logged before the last packet goes out: a client that has its whole reply can rely on
  // the state being in the log.
  std::string errors = "[";
  for (const std::string& e : outcome.errors) {
    if (errors.size() > 1) errors += ',';
    errors += jsonQuote(e);
  }
  logEvent(JsonObject()
               .str("event", "state")
               .str("batch", batchEndName(outcome.end))
               .num("statements", outcome.statementsRun)
               .raw("errors", errors + "]")
               .str("current_database", ctx_.database)
               .raw("databases", server_.catalog.stateJson()));

  if (outcome.end == BatchOutcome::End::kSilent || silenced()) {
    // What is still in the framer stays there: a stuck server flushes nothing.
    staySilent("batch", outcome.silentAt);
    return false;
  }
  if (outcome.end == BatchOutcome::End::kDisconnect) {
    logEvent(JsonObject().str("event", "fault").str("fault", "disconnect"));
    // The partly filled packet is sent and the connection is dropped, leaving the client a reply
    // cut off mid-stream.
    io_.writeAll(framer.takeUnfinished());
    return false;
  }
  bool keep = sink.ok() && !peerGone_ && io_.writeAll(framer.finish());
  // After a fatal outcome the whole reply is still sent, and then the connection is closed.
  return keep && outcome.end != BatchOutcome::End::kFatal;
}

}  // namespace standin
