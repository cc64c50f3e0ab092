/*
 * Reads the client's PRELOGIN option table, keeping only the ENCRYPTION byte, and builds the reply
 * table. Two TLS helpers recognise a client hello and produce a record that refuses it.
 */
#include "prelogin.h"

#include <utility>
#include <vector>

namespace standin::tds {

std::optional<PreloginRequest> parsePrelogin(const Bytes& payload) {
  PreloginRequest req;
  ByteReader r(payload.data(), payload.size());
  for (;;) {
    std::uint8_t option = r.u8();
    if (r.failed()) return std::nullopt;
    if (option == kPreTerminator) break;
    std::uint16_t offset = r.u16be();
    std::uint16_t length = r.u16be();
    // Each entry's data must lie within the payload; entries for other options are bounds-checked
    // and otherwise ignored.
    if (r.failed() || static_cast<std::size_t>(offset) + length > payload.size()) {
      return std::nullopt;
    }
    // If ENCRYPTION appears twice, the last entry wins.
    if (option == kPreEncryption && length >= 1) req.encryption = payload[offset];
  }
  return req;
}

Bytes buildPreloginReply(std::uint8_t encryption) {
  // Option data, in table order.
  const std::vector<std::pair<std::uint8_t, Bytes>> options = {
      {kPreVersion, {15, 0, 0x07, 0xD0, 0, 0}},  // 15.0.2000, sub-build 0
      {kPreEncryption, {encryption}},
      {kPreInstance, {0x00}},
      {kPreThreadId, {}},
      {kPreMars, {0x00}},
  };
  ByteWriter w;
  // Each entry takes 5 bytes (option, offset, length) and the terminator takes 1, so with five
  // options the data begins at 26.
  std::size_t offset = options.size() * 5 + 1;
  for (const auto& [option, data] : options) {
    w.u8(option);
    w.u16be(static_cast<std::uint16_t>(offset));
    w.u16be(static_cast<std::uint16_t>(data.size()));
    offset += data.size();
  }
  w.u8(kPreTerminator);
  for (const auto& option : options) w.append(option.second);
  return w.take();
}

Bytes tlsHandshakeFailureAlert() {
  // Content type alert (21), version 3.3, length 2: level fatal (2), handshake_failure (40).
  return {0x15, 0x03, 0x03, 0x00, 0x02, 0x02, 0x28};
}

bool isTlsHandshake(const Bytes& payload) {
  // Content type handshake (22), major version 3.
  return payload.size() >= 5 && payload[0] == 0x16 && payload[1] == 0x03;
}

}  // namespace standin::tds
