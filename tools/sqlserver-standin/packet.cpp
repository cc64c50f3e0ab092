/*
 * TDS framing in three parts: fixed 8-byte headers with big-endian length and spid, a framer that
 * cuts outgoing payloads into numbered packets, and an assembler that joins incoming packets of
 * one type into a message. The framer sets end-of-message only on the last packet, and the
 * assembler caps each message at kMaxMessageSize. A framer keeps its pending bytes and packet id
 * across calls, and an assembler keeps one message in progress and its last error.
 */
#include "packet.h"

#include <algorithm>

namespace standin::tds {

// kReply and unknown types give false.
bool isClientPacketType(std::uint8_t type) {
  switch (type) {
    case kSqlBatch:
    case kTds5Login:
    case kRpc:
    case kAttention:
    case kBulkLoad:
    case kTransactionManager:
    case kLogin7:
    case kSspi:
    case kPrelogin:
      return true;
    default:
      return false;
  }
}

bool parseHeader(const std::uint8_t* p, PacketHeader& out) {
  ByteReader r(p, kHeaderSize);
  out.type = r.u8();
  out.status = r.u8();
  out.length = r.u16be();
  out.spid = r.u16be();
  out.packetId = r.u8();
  out.window = r.u8();
  return out.length >= kHeaderSize;
}

void writeHeader(ByteWriter& w, const PacketHeader& h) {
  w.u8(h.type);
  w.u8(h.status);
  w.u16be(h.length);
  w.u16be(h.spid);
  w.u8(h.packetId);
  w.u8(h.window);
}

// packetSize is clamped first: 4096 gives 4088 payload bytes per packet, while 100 becomes 512 and
// gives 504.
MessageFramer::MessageFramer(std::uint8_t type, std::size_t packetSize, std::uint16_t spid)
    : type_(type),
      payloadPerPacket_(std::clamp(packetSize, kMinPacketSize, kMaxPacketSize) - kHeaderSize),
      spid_(spid) {}

void MessageFramer::append(const Bytes& payload) {
  pending_.insert(pending_.end(), payload.begin(), payload.end());
}

void MessageFramer::emitPacket(ByteWriter& out, std::size_t n, bool last) {
  PacketHeader h;
  h.type = type_;
  h.status = last ? kEndOfMessage : 0;
  h.length = static_cast<std::uint16_t>(n + kHeaderSize);
  h.spid = spid_;
  // An 8-bit counter, so after 255 the id wraps to 0.
  h.packetId = nextId_++;
  writeHeader(out, h);
  out.append(pending_.data(), n);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
}

Bytes MessageFramer::takeReady() {
  // The strict > below keeps a full packet's worth back: with 4088 per packet and 8176 pending,
  // one packet goes now and 4088 bytes wait for finish.
  ByteWriter out;
  while (pending_.size() > payloadPerPacket_) emitPacket(out, payloadPerPacket_, false);
  return out.take();
}

Bytes MessageFramer::finish() {
  ByteWriter out;
  while (pending_.size() > payloadPerPacket_) emitPacket(out, payloadPerPacket_, false);
  // With nothing pending this emits a header-only packet, so even an empty message ends with an
  // end-of-message packet.
  emitPacket(out, pending_.size(), true);
  return out.take();
}

Bytes MessageFramer::takeUnfinished() {
  ByteWriter out;
  while (!pending_.empty()) {
    emitPacket(out, std::min(pending_.size(), payloadPerPacket_), false);
  }
  return out.take();
}

Bytes frameMessage(std::uint8_t type, const Bytes& payload, std::size_t packetSize,
                   std::uint16_t spid) {
  MessageFramer f(type, packetSize, spid);
  f.append(payload);
  return f.finish();
}

MessageAssembler::Result MessageAssembler::addPacket(const PacketHeader& header,
                                                     const std::uint8_t* payload, std::size_t n) {
  if (header.type == kAttention) {
    // Whatever was half-sent is abandoned; the attention itself is the message.
    inProgress_ = true;
    // Replacing current_ drops the bytes of the interrupted request.
    current_ = Message{kAttention, {}};
    return Result::kComplete;
  }
  if (!inProgress_) {
    inProgress_ = true;
    current_ = Message{header.type, {}};
  } else if (header.type != current_.type) {
    error_ = "packet type changed in the middle of a message";
    // Clearing inProgress_ lets the next packet start a new message.
    inProgress_ = false;
    return Result::kError;
  }
  if (current_.payload.size() + n > kMaxMessageSize) {
    error_ = "message larger than " + std::to_string(kMaxMessageSize) + " bytes";
    inProgress_ = false;
    return Result::kError;
  }
  current_.payload.insert(current_.payload.end(), payload, payload + n);
  return (header.status & kEndOfMessage) ? Result::kComplete : Result::kNeedMore;
}

Message MessageAssembler::take() {
  inProgress_ = false;
  return std::move(current_);
}

}  // namespace standin::tds
