// Packet framing of the stand-in. FreeTDS reads a reply up to its final DONE whether or not
// the end-of-message bit is right, so these properties are checked here, on the bytes.
#include <gtest/gtest.h>

#include "packet.h"

namespace standin::tds {
namespace {

struct Packet {
  PacketHeader header;
  Bytes payload;
};

// Walks the stream one header at a time. Each header's length counts the header and its payload,
// so it is also the step to the next header. The checks are non-fatal EXPECTs, so a bad header is
// reported but the walk goes on.
std::vector<Packet> splitPackets(const Bytes& stream) {
  std::vector<Packet> out;
  std::size_t at = 0;
  while (at < stream.size()) {
    Packet p;
    EXPECT_GE(stream.size() - at, kHeaderSize);
    EXPECT_TRUE(parseHeader(stream.data() + at, p.header));
    // The declared length must stay inside the stream, so the payload copy below reads only bytes
    // that exist.
    EXPECT_LE(at + p.header.length, stream.size());
    p.payload.assign(stream.begin() + static_cast<std::ptrdiff_t>(at + kHeaderSize),
                     stream.begin() + static_cast<std::ptrdiff_t>(at + p.header.length));
    at += p.header.length;
    out.push_back(std::move(p));
  }
  return out;
}

// Fills a buffer whose byte i is (i * 7 + 3) mod 256, so b[0] is 3, b[1] is 10 and b[37] is 6.
// Misplaced or dropped bytes then show up as mismatches. Since 7 is odd, the values only repeat
// every 256 bytes.
Bytes pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

// payload is the number of bytes framed, packetSize is the whole packet including its header, and
// packets is the packet count expected back.
struct FramingCase {
  std::size_t payload;
  std::size_t packetSize;
  std::size_t packets;
};

class StandinFraming : public ::testing::TestWithParam<FramingCase> {};

// Exact multiples of the packet payload are the case a naive framer gets wrong: it flags
// nothing, or sends an extra empty packet.
INSTANTIATE_TEST_SUITE_P(Sizes, StandinFraming,
                         ::testing::Values(FramingCase{0, 512, 1}, FramingCase{1, 512, 1},
                                           FramingCase{504, 512, 1}, FramingCase{505, 512, 2},
                                           FramingCase{1008, 512, 2}, FramingCase{1009, 512, 3},
                                           FramingCase{10000, 4096, 3}));

// The cases imply 504 payload bytes per 512-byte packet. So 505 bytes become 504 + 1 in two
// packets, and 1009 become 504 + 504 + 1 in three. An empty payload still yields one packet, which
// carries the end-of-message bit.
TEST_P(StandinFraming, EndOfMessageOnlyOnTheLastPacketAndPayloadIntact) {
  const FramingCase& c = GetParam();
  Bytes payload = pattern(c.payload);
  std::vector<Packet> packets = splitPackets(frameMessage(kReply, payload, c.packetSize, 77));

  ASSERT_EQ(packets.size(), c.packets);
  Bytes joined;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const PacketHeader& h = packets[i].header;
    EXPECT_EQ(h.type, kReply);
    // Only the final packet may carry end-of-message; every earlier one has status 0.
    EXPECT_EQ(h.status, i + 1 == packets.size() ? kEndOfMessage : 0) << "packet " << i;
    EXPECT_LE(h.length, c.packetSize);
    if (i + 1 < packets.size()) {
      EXPECT_EQ(h.length, c.packetSize) << "only the last packet is short";
    }
    EXPECT_EQ(h.spid, 77);
    // Packet ids start at 1 and go up by one per packet, cut to 8 bits.
    EXPECT_EQ(h.packetId, static_cast<std::uint8_t>(i + 1));
    joined.insert(joined.end(), packets[i].payload.begin(), packets[i].payload.end());
  }
  // Joining the payloads in order must give back the input exactly, so no byte is lost or repeated
  // at a packet border.
  EXPECT_EQ(joined, payload);
}

// Chunks of 504 bytes (one packet's payload at 512) leave exactly a full packet pending: it
// must be held back, since it may turn out to be the last.
TEST(StandinStreaming, PiecewiseAppendGivesTheSameBytesAsOneMessage) {
  // Chunks of 300 bytes cross packet borders unevenly, 252 is half a packet's payload and 1 feeds
  // one byte at a time. Of the totals, 2016 is 4 × 504, an exact multiple, while 2000 is 3 × 504 +
  // 488.
  for (std::size_t chunk : {300u, 504u, 252u, 1u}) {
    for (std::size_t total : {2000u, 2016u}) {
      Bytes payload = pattern(total);
      MessageFramer streamed(kReply, 512, 9);
      Bytes out;
      for (std::size_t at = 0; at < payload.size(); at += chunk) {
        std::size_t end = std::min(at + chunk, payload.size());
        streamed.append(Bytes(payload.begin() + static_cast<std::ptrdiff_t>(at),
                              payload.begin() + static_cast<std::ptrdiff_t>(end)));
        // takeReady hands back only packets that can go out now. None of them may carry
        // end-of-message, which the next line checks.
        Bytes ready = streamed.takeReady();
        for (const Packet& p : splitPackets(ready)) EXPECT_EQ(p.header.status, 0);
        out.insert(out.end(), ready.begin(), ready.end());
      }
      // finish emits the held-back remainder, so the output so far plus this must equal a one-shot
      // frameMessage with the same type, size and spid.
      Bytes rest = streamed.finish();
      out.insert(out.end(), rest.begin(), rest.end());
      EXPECT_EQ(out, frameMessage(kReply, payload, 512, 9))
          << "chunks of " << chunk << ", " << total << " bytes";
    }
  }
}

// Each 10-byte message fits one packet, so 300 messages give 300 packets. The ids keep counting
// across messages, and after 255 they wrap to 0, not back to 1.
TEST(StandinStreaming, PacketIdsContinueAcrossMessagesAndWrap) {
  MessageFramer f(kReply, 512, 1);
  std::vector<Packet> all;
  for (int m = 0; m < 300; ++m) {
    f.append(pattern(10));
    for (Packet& p : splitPackets(f.finish())) all.push_back(std::move(p));
  }
  ASSERT_EQ(all.size(), 300u);
  EXPECT_EQ(all[0].header.packetId, 1);
  EXPECT_EQ(all[254].header.packetId, 255);
  EXPECT_EQ(all[255].header.packetId, 0);
}

// 700 bytes at 512 split as 504 + 196 into two packets. Masking with kEndOfMessage checks only
// that bit, so other status bits don't matter here.
TEST(StandinStreaming, CutOffReplyCarriesNoEndOfMessage) {
  MessageFramer f(kReply, 512, 1);
  f.append(pattern(700));
  std::vector<Packet> packets = splitPackets(f.takeUnfinished());
  ASSERT_EQ(packets.size(), 2u);
  for (const Packet& p : packets) EXPECT_EQ(p.header.status & kEndOfMessage, 0);
}

// Builds each header by hand and sets its length to payload plus header, as a received packet
// would declare. All packets go to one MessageAssembler, so state carries from one feed to the
// next.
class StandinRequestAssembly : public ::testing::Test {
 protected:
  MessageAssembler::Result feed(std::uint8_t type, std::uint8_t status, const Bytes& payload) {
    PacketHeader h;
    h.type = type;
    h.status = status;
    h.length = static_cast<std::uint16_t>(payload.size() + kHeaderSize);
    return assembler_.addPacket(h, payload.data(), payload.size());
  }
  MessageAssembler assembler_;
};

// 1500 bytes at 512 frame as 504 + 504 + 492. The first two packets have status 0 and need more;
// the third carries end-of-message and completes the message.
TEST_F(StandinRequestAssembly, JoinsPacketsUntilEndOfMessage) {
  Bytes payload = pattern(1500);
  Bytes stream = frameMessage(kSqlBatch, payload, 512, 0);
  std::vector<Packet> packets = splitPackets(stream);
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(feed(kSqlBatch, packets[0].header.status, packets[0].payload),
            MessageAssembler::Result::kNeedMore);
  EXPECT_EQ(feed(kSqlBatch, packets[1].header.status, packets[1].payload),
            MessageAssembler::Result::kNeedMore);
  EXPECT_EQ(feed(kSqlBatch, packets[2].header.status, packets[2].payload),
            MessageAssembler::Result::kComplete);
  Message m = assembler_.take();
  EXPECT_EQ(m.type, kSqlBatch);
  EXPECT_EQ(m.payload, payload);
}

// An attention packet that arrives mid-request completes as a message of its own, and the 100
// half-sent bytes are dropped: the next batch's payload is exactly its own 5 bytes.
TEST_F(StandinRequestAssembly, AttentionAbandonsAHalfSentRequest) {
  EXPECT_EQ(feed(kSqlBatch, 0, pattern(100)), MessageAssembler::Result::kNeedMore);
  EXPECT_EQ(feed(kAttention, kEndOfMessage, {}), MessageAssembler::Result::kComplete);
  EXPECT_EQ(assembler_.take().type, kAttention);
  EXPECT_EQ(feed(kSqlBatch, kEndOfMessage, pattern(5)), MessageAssembler::Result::kComplete);
  EXPECT_EQ(assembler_.take().payload, pattern(5));
}

// A packet whose type differs from the unfinished message's type is an error. After that,
// 32000-byte chunks without end-of-message are fed until a result other than kNeedMore comes back.
// The loop stops once more than kMaxMessageSize bytes have gone in, so the error must arrive by
// then.
TEST_F(StandinRequestAssembly, RejectsTypeChangeAndOversizedMessages) {
  EXPECT_EQ(feed(kSqlBatch, 0, pattern(10)), MessageAssembler::Result::kNeedMore);
  EXPECT_EQ(feed(kRpc, kEndOfMessage, pattern(10)), MessageAssembler::Result::kError);

  Bytes chunk = pattern(32000);
  MessageAssembler::Result r = MessageAssembler::Result::kNeedMore;
  std::size_t sent = 0;
  while (r == MessageAssembler::Result::kNeedMore && sent <= kMaxMessageSize) {
    r = feed(kSqlBatch, 0, chunk);
    sent += chunk.size();
  }
  EXPECT_EQ(r, MessageAssembler::Result::kError);
}

// The two headers differ only in byte 3, which carries the length. A length of 8 is accepted, and
// 7, shorter than a header, is rejected.
TEST(StandinPacketHeader, LengthBelowTheHeaderIsRejected) {
  const std::uint8_t ok[8] = {0x01, 0x01, 0x00, 0x08, 0, 0, 1, 0};
  const std::uint8_t bad[8] = {0x01, 0x01, 0x00, 0x07, 0, 0, 1, 0};
  PacketHeader h;
  EXPECT_TRUE(parseHeader(ok, h));
  EXPECT_FALSE(parseHeader(bad, h));
}

}  // namespace
}  // namespace standin::tds
