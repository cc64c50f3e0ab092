// Malformed and hostile input on a raw socket: the stand-in drops that connection and goes on
// serving everyone else.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "odbc_client.h"
#include "standin.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class RawClient {
 public:
  explicit RawClient(const std::string& address) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(1433);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    // Connects to port 1433 at the given IPv4 address. A failed connect only leaves connected()
    // false, and the tests assert on that.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL stops a send on a socket the server has already closed from raising SIGPIPE and
  // ending the test. The result is ignored because a dropped connection is the expected outcome.
  void send(const Bytes& b) { (void)::send(fd_, b.data(), b.size(), MSG_NOSIGNAL); }
  // True when the server closed the connection within the time limit (replies are read and
  // dropped on the way).
  bool closedByServer(int ms) {
    std::uint8_t buf[4096];
    // Waits in 50 ms poll slices, and data that arrives is read and thrown away. recv answering 0
    // for an orderly close, or an error such as a reset, counts as closed.
    for (int waited = 0; waited < ms; waited += 50) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return true;
    }
    return false;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

Bytes packet(std::uint8_t type, std::uint8_t status, const Bytes& payload,
             std::uint16_t length = 0) {
  // A length of 0 means the true size, payload plus the 8-byte header; any other value is written
  // as given, so the header can lie. For big(40) the length is 48, sent high byte first as 0x00
  // 0x30.
  std::uint16_t len = length ? length : static_cast<std::uint16_t>(payload.size() + 8);
  Bytes b = {
      type, status, static_cast<std::uint8_t>(len >> 8), static_cast<std::uint8_t>(len), 0, 0,
      1,    0};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// PRELOGIN asking for no encryption, as FreeTDS sends it.
Bytes prelogin() {
  return packet(
      0x12, 1,
      {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, 0xFF, 9, 0, 0, 0, 0, 0, 0x00});
}

struct BadInput {
  const char* name;
  std::vector<Bytes> sends;
  int repeatLast = 1;  // sends the last piece this many times
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class StandinBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(StandinBadInput, DropsTheConnectionAndKeepsServing) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start("database Maroveldb\nfile MarovelDB data size 1280\n"));
  {
    RawClient raw(db.address());
    ASSERT_TRUE(raw.connected());
    const BadInput& input = GetParam();
    // Every piece but the last is sent once, then the last repeatLast times.
    for (std::size_t i = 0; i + 1 < input.sends.size(); ++i) raw.send(input.sends[i]);
    for (int i = 0; i < input.repeatLast; ++i) raw.send(input.sends.back());
    // The server must close within 5 s. Afterwards its open-connection count must fall to zero,
    // and a normal ODBC client must still be able to connect.
    EXPECT_TRUE(raw.closedByServer(5000));
  }
  EXPECT_TRUE(db.waitForOpenConnections(0));
  standintest::OdbcConnection c;
  EXPECT_TRUE(SQL_SUCCEEDED(c.connect(db.odbcConnectionString())));
}

// n bytes of 0x41, used as filler payload of any size.
Bytes big(std::size_t n) { return Bytes(n, 0x41); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StandinBadInput,
    ::testing::Values(BadInput{"Garbage",
                               {Bytes{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1'}}},
                      BadInput{"LengthBelowHeader", {packet(0x12, 1, {}, 4)}},
                      BadInput{"PreloginTableOutOfBounds",
                               {packet(0x12, 1, {0x01, 0x7F, 0x00, 0x00, 0x05, 0xFF})}},
                      BadInput{"BatchBeforeLogin", {prelogin(), packet(0x01, 1, big(40))}},
                      BadInput{"Login7TooShort", {prelogin(), packet(0x10, 1, big(40))}},
                      BadInput{"Login7FieldsOutOfBounds",
                               {prelogin(), packet(0x10, 1,
                                                   [] {
                                                     Bytes b(94, 0xFF);
                                                     b[0] = 94;
                                                     b[1] = b[2] = b[3] = 0;
                                                     return b;
                                                   }())}},
                      BadInput{"TypeChangeMidMessage",
                               {prelogin(), packet(0x10, 0, big(100)), packet(0x01, 1, big(10))}},
                      // 17 MB of continuation packets without an end-of-message bit.
                      BadInput{"EndlessMessage", {prelogin(), packet(0x10, 0, big(32000))}, 540}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StandinBadInput, ClientThatVanishesMidPacketIsForgotten) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start("database Maroveldb\nfile MarovelDB data size 1280\n"));
  {
    RawClient raw(db.address());
    ASSERT_TRUE(raw.connected());
    raw.send(packet(0x12, 1, {0x01, 0x00}, 200));  // promises 200 bytes, sends 10
  }
  EXPECT_TRUE(db.waitForOpenConnections(0));
}

}  // namespace
