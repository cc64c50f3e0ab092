// PRELOGIN: reading the client's option table and building the answer.
#pragma once

#include <cstdint>
#include <optional>

#include "bytes.h"

namespace standin::tds {

enum PreloginOption : std::uint8_t {
  kPreVersion = 0x00,
  kPreEncryption = 0x01,
  kPreInstance = 0x02,
  kPreThreadId = 0x03,
  kPreMars = 0x04,
  kPreTerminator = 0xFF,
};

enum Encryption : std::uint8_t {
  kEncryptOff = 0x00,
  kEncryptOn = 0x01,
  kEncryptNotSupported = 0x02,
  kEncryptRequired = 0x03,
};

struct PreloginRequest {
  std::optional<std::uint8_t> encryption;
};

// nullopt when the option table is malformed (an entry points outside the payload or the
// table has no terminator).
std::optional<PreloginRequest> parsePrelogin(const Bytes& payload);

// The answer: server version, ENCRYPTION (not supported unless told otherwise: the client
// then logs in without TLS), no instance, MARS off.
Bytes buildPreloginReply(std::uint8_t encryption = kEncryptNotSupported);

// A TLS record: a fatal handshake_failure alert (TLS 1.2), as a server sends that shares
// no protocol version or cipher suite with the client.
Bytes tlsHandshakeFailureAlert();
// Whether a payload starts with a TLS handshake record (a client's hello).
bool isTlsHandshake(const Bytes& payload);

}  // namespace standin::tds
