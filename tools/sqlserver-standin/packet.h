// TDS packet framing: the 8-byte header, cutting a message into packets and putting
// incoming packets back together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bytes.h"

namespace standin::tds {

enum PacketType : std::uint8_t {
  kSqlBatch = 0x01,
  kTds5Login = 0x02,
  kRpc = 0x03,
  kReply = 0x04,
  kAttention = 0x06,
  kBulkLoad = 0x07,
  kTransactionManager = 0x0E,
  kLogin7 = 0x10,
  kSspi = 0x11,
  kPrelogin = 0x12,
};

constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kEndOfMessage = 0x01;
constexpr std::size_t kMinPacketSize = 512;
constexpr std::size_t kMaxPacketSize = 32767;
constexpr std::size_t kDefaultPacketSize = 4096;
// A request larger than this is treated as hostile rather than buffered.
constexpr std::size_t kMaxMessageSize = std::size_t{16} * 1024 * 1024;

struct PacketHeader {
  std::uint8_t type = 0;
  std::uint8_t status = 0;
  std::uint16_t length = 0;  // header included
  std::uint16_t spid = 0;
  std::uint8_t packetId = 0;
  std::uint8_t window = 0;
};

// True for the packet types a client may send.
bool isClientPacketType(std::uint8_t type);

// Reads the 8 bytes at p; false when the length cannot even hold the header.
bool parseHeader(const std::uint8_t* p, PacketHeader& out);
void writeHeader(ByteWriter& w, const PacketHeader& h);

// Cuts one outgoing message into packets of at most packetSize bytes. A full packet is held
// back until more bytes follow or the message is finished, so that the end-of-message bit
// lands on the last packet only, even when the message fills its last packet exactly.
class MessageFramer {
 public:
  MessageFramer(std::uint8_t type, std::size_t packetSize, std::uint16_t spid);

  void append(const Bytes& payload);
  // Packets that can go out now: all but the last part of what was appended.
  Bytes takeReady();
  // The rest of the message, its last packet flagged end of message. The framer is then
  // ready for the next message; packet ids keep counting.
  Bytes finish();
  // The rest of the message without the end-of-message bit, for a reply cut off on purpose.
  Bytes takeUnfinished();

 private:
  void emitPacket(ByteWriter& out, std::size_t n, bool last);

  std::uint8_t type_;
  std::size_t payloadPerPacket_;
  std::uint16_t spid_;
  std::uint8_t nextId_ = 1;
  Bytes pending_;
};

// Convenience for a whole message at once.
Bytes frameMessage(std::uint8_t type, const Bytes& payload, std::size_t packetSize,
                   std::uint16_t spid);

struct Message {
  std::uint8_t type = 0;
  Bytes payload;
};

// Joins the packets of one incoming message. An ATTENTION packet ends whatever was being
// assembled: the client has given up on that request.
class MessageAssembler {
 public:
  enum class Result { kNeedMore, kComplete, kError };

  Result addPacket(const PacketHeader& header, const std::uint8_t* payload, std::size_t n);
  // The finished message (after kComplete).
  Message take();
  const std::string& error() const { return error_; }

 private:
  bool inProgress_ = false;
  Message current_;
  std::string error_;
};

}  // namespace standin::tds
