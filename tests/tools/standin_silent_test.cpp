// The silent-from fault: from the matching statement on, the stand-in answers nobody, old
// connections or new, and closes nothing. Checked through the ODBC driver (its short
// timeouts report that no answer came) and on raw sockets (no byte, no FIN, no RST). With
// open-only, the connections open then fall silent and later ones are answered.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "odbc_client.h"
#include "standin.h"

namespace {

using standintest::OdbcConnection;
using standintest::Step;
using testsupport::jsonField;
using testsupport::jsonPath;

constexpr const char* kCleanupBatch =
    "USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    "MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    "TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH "
    "NO_WAIT;ALTER DATABASE MarovelDB SET RECOVERY FULL;";

constexpr const char* kScenario = R"(
database Maroveldb recovery FULL
file MarovelDB data size 1280 used 1200
file MarovelDB_log log size 131072 used 130000 active 1408
fault silent-from "SHRINKFILE"
)";

// A PRELOGIN packet with VERSION and ENCRYPTION (not supported), as a client opens with.
const std::vector<std::uint8_t> kPrelogin = {
    0x12, 0x01, 0x00, 0x1A, 0x00, 0x00, 0x01, 0x00,  // header: PRELOGIN, end, 26 bytes
    0x00, 0x00, 0x0B, 0x00, 0x06,                    // VERSION at 11, 6 bytes
    0x01, 0x00, 0x11, 0x00, 0x01,                    // ENCRYPTION at 17, 1 byte
    0xFF,                                            // end of the option table
    0x0F, 0x00, 0x07, 0xD0, 0x00, 0x00,              // version
    0x02};                                           // encryption not supported
// A login packet whose record is far too short: a server that listens refuses it and closes.
const std::vector<std::uint8_t> kBrokenLogin = {0x10, 0x01, 0x00, 0x0C, 0x00, 0x00,
                                                0x01, 0x00, 0x04, 0x00, 0x00, 0x00};

class RawSocket {
 public:
  explicit RawSocket(const std::string& address) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(testsupport::Standin::port()));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  ~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::vector<std::uint8_t>& bytes) const {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Bytes that arrive within ms (the first read only); 0 when nothing came or at the end.
  std::size_t answer(int ms) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return 0;
    std::uint8_t buf[4096];
    const ssize_t got = ::recv(fd_, buf, sizeof buf, 0);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
  // Nothing arrives within ms, neither data nor the end of the stream nor a reset: the
  // socket is ready for nothing, and a read finds it open and empty.
  bool silentAndOpen(int ms) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 0) return false;
    std::uint8_t probe = 0;
    return ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
  }

 private:
  int fd_;
  bool connected_ = false;
};

bool timedOut(const std::vector<standintest::Diagnostic>& diagnostics) {
  for (const auto& d : diagnostics) {
    if (d.state == "HYT00") return true;
  }
  return false;
}

TEST(StandinSilentFrom, FromTheMatchingStatementOnNobodyIsAnsweredAndNothingCloses) {
  testsupport::Standin db;
  ASSERT_TRUE(db.start(kScenario));
  OdbcConnection idle;
  ASSERT_TRUE(SQL_SUCCEEDED(idle.connect(db.odbcConnectionString())));
  RawSocket early(db.address());
  ASSERT_TRUE(early.connected());
  ASSERT_TRUE(early.send(kPrelogin));
  ASSERT_GT(early.answer(5000), 0u) << "before the fault the PRELOGIN is answered";

  OdbcConnection tool;
  ASSERT_TRUE(SQL_SUCCEEDED(tool.connect(db.odbcConnectionString())));
  std::vector<Step> steps = tool.run(kCleanupBatch, 1);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].rc, SQL_ERROR);
  EXPECT_TRUE(timedOut(steps[0].diagnostics)) << "no answer to the batch, not even its start";
  const std::string state = db.lastState();
  EXPECT_EQ(jsonField(state, "batch"), "silent");
  EXPECT_EQ(jsonField(state, "statements"), "4") << "the statements before it ran";
  EXPECT_EQ(jsonPath(state, {"databases", "Maroveldb", "recovery"}), "SIMPLE");

  std::vector<Step> again = idle.run("select @@spid", 1);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0].rc, SQL_ERROR);
  EXPECT_TRUE(timedOut(again[0].diagnostics)) << "a connection made before gets no answer";
  EXPECT_TRUE(again[0].rows.empty());

  OdbcConnection late;
  EXPECT_EQ(late.connect(db.odbcConnectionString(), 1), SQL_ERROR);
  EXPECT_TRUE(timedOut(late.connectDiagnostics())) << "a new login gets no answer";

  ASSERT_TRUE(early.send(kBrokenLogin));
  EXPECT_TRUE(early.silentAndOpen(500)) << "an old socket is neither answered nor closed";
  RawSocket fresh(db.address());
  ASSERT_TRUE(fresh.connected());
  ASSERT_TRUE(fresh.send(kPrelogin));
  EXPECT_TRUE(fresh.silentAndOpen(500)) << "a new socket is neither answered nor closed";

  ASSERT_TRUE(db.waitForEvents("fault", 5));
  std::set<std::string> during;
  for (const std::string& e : db.eventsOf("fault")) {
    EXPECT_EQ(jsonField(e, "fault"), "silent");
    during.insert(jsonField(e, "during"));
    if (jsonField(e, "during") == "batch") {
      EXPECT_EQ(jsonField(e, "statement"), "DBCC SHRINKFILE (N'MarovelDB_log' , 11, TRUNCATEONLY)");
    }
  }
  EXPECT_EQ(during, (std::set<std::string>{"batch", "request", "connect", "login"}));

  db.stop();
  EXPECT_EQ(db.exitCode(), 0) << "a silent stand-in still stops cleanly";
}

TEST(StandinSilentFrom, OpenOnlySilencesTheConnectionsOpenThenAndAnswersLaterOnes) {
  testsupport::Standin db;
  std::string scenario = kScenario;
  scenario.replace(scenario.find("\"SHRINKFILE\""), 12, "\"SHRINKFILE\" open-only");
  ASSERT_TRUE(db.start(scenario));
  OdbcConnection idle;
  ASSERT_TRUE(SQL_SUCCEEDED(idle.connect(db.odbcConnectionString())));
  OdbcConnection tool;
  ASSERT_TRUE(SQL_SUCCEEDED(tool.connect(db.odbcConnectionString())));
  std::vector<Step> steps = tool.run(kCleanupBatch, 1);
  ASSERT_FALSE(steps.empty());
  EXPECT_TRUE(timedOut(steps[0].diagnostics));
  EXPECT_EQ(jsonField(db.lastState(), "batch"), "silent");

  std::vector<Step> old = idle.run("select @@spid", 1);
  ASSERT_FALSE(old.empty());
  EXPECT_TRUE(timedOut(old[0].diagnostics)) << "a connection open at the match gets no answer";

  OdbcConnection late;
  ASSERT_TRUE(SQL_SUCCEEDED(late.connect(db.odbcConnectionString(), 5)))
      << "a later login is answered";
  std::vector<Step> answered = late.run("ALTER DATABASE MarovelDB SET RECOVERY FULL;", 5);
  ASSERT_FALSE(answered.empty());
  EXPECT_NE(answered[0].rc, SQL_ERROR);  // no rows, no message: SQL_NO_DATA
  EXPECT_EQ(jsonPath(db.lastState(), {"databases", "Maroveldb", "recovery"}), "FULL");

  // Sending the text again silences the later connection too.
  std::vector<Step> again = late.run("DBCC SHRINKFILE (N'MarovelDB_log', 11)", 1);
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(timedOut(again[0].diagnostics));
  ASSERT_TRUE(db.waitForEvents("fault", 3));
  std::set<std::string> during;
  for (const std::string& e : db.eventsOf("fault")) during.insert(jsonField(e, "during"));
  EXPECT_EQ(during, (std::set<std::string>{"batch", "request"}));
}

}  // namespace
