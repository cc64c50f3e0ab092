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

// The answer: server version, ENCRYPTION not supported (so the client logs in without TLS),
// no instance, MARS off.
Bytes buildPreloginReply();

}  // namespace standin::tds
