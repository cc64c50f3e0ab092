// LOGIN7: the fields the stand-in needs from a client's login record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bytes.h"

namespace standin::tds {

struct Login7 {
  std::uint32_t tdsVersion = 0;  // as the client sends it, e.g. 0x74000004
  std::uint32_t packetSize = 0;
  std::u16string hostName;
  std::u16string userName;
  std::u16string password;  // already de-obfuscated
  std::u16string appName;
  std::u16string serverName;
  std::u16string libraryName;
  std::u16string language;
  std::u16string database;
};

// nullopt when the record is too short or a field lies outside it.
std::optional<Login7> decodeLogin7(const Bytes& payload);

// The password travels with each byte XORed with 0xA5 after its nibbles were swapped;
// this undoes it.
std::uint8_t deobfuscatePasswordByte(std::uint8_t b);

// Short text for a TDS version number, e.g. "7.4"; unknown numbers as hex.
std::string tdsVersionName(std::uint32_t version);

}  // namespace standin::tds
