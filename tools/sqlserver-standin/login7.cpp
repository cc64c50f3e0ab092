/*
 * Decodes a client's LOGIN7 record. After the fixed header of length, TDS version and packet size,
 * offset/length pairs from byte 36 point at UTF-16LE strings inside the record. Only the declared
 * length is searched, and any field that overruns it rejects the whole login. The password bytes
 * are transformed before they become code units.
 */
#include "login7.h"

#include <cstdio>

#include "text.h"

namespace standin::tds {
namespace {

// Offset of the first offset/length pair, and the size up to the attach-file pair, which
// every 7.x client sends.
constexpr std::size_t kPairsStart = 36;
constexpr std::size_t kMinLogin7Size = 86;

// Offsets count from the record's start and lengths are in UTF-16 code units. A field of 5 chars
// at offset 94 needs bytes 94 to 103, so it fails on a 103-byte record.
bool readField(const Bytes& payload, std::size_t pairAt, std::u16string& out) {
  ByteReader r(payload.data() + pairAt, 4);
  std::size_t offset = r.u16le();
  std::size_t chars = r.u16le();
  if (chars == 0) return true;  // an empty field may carry any offset
  if (offset + chars * 2 > payload.size()) return false;
  out = utf16leToString(payload.data() + offset, chars);
  return true;
}

}  // namespace

std::uint8_t deobfuscatePasswordByte(std::uint8_t b) {
  // XOR first, then swap the nibbles: 0xB6 ^ 0xA5 is 0x13, which becomes 0x31.
  std::uint8_t x = b ^ 0xA5;
  return static_cast<std::uint8_t>((x << 4) | (x >> 4));
}

std::optional<Login7> decodeLogin7(const Bytes& payload) {
  if (payload.size() < kMinLogin7Size) return std::nullopt;
  ByteReader r(payload.data(), payload.size());
  Login7 login;
  std::uint32_t declaredLength = r.u32le();
  if (declaredLength > payload.size() || declaredLength < kMinLogin7Size) return std::nullopt;
  login.tdsVersion = r.u32le();
  login.packetSize = r.u32le();

  // Field bounds are checked against this copy, so offsets into bytes past the declared length are
  // rejected.
  Bytes record(payload.begin(), payload.begin() + declaredLength);
  // The pairs at +8 (password) and +20 are skipped here; && stops at the first field that lies
  // outside the record.
  bool ok = readField(record, kPairsStart + 0, login.hostName) &&
            readField(record, kPairsStart + 4, login.userName) &&
            readField(record, kPairsStart + 12, login.appName) &&
            readField(record, kPairsStart + 16, login.serverName) &&
            readField(record, kPairsStart + 24, login.libraryName) &&
            readField(record, kPairsStart + 28, login.language) &&
            readField(record, kPairsStart + 32, login.database);
  if (!ok) return std::nullopt;

  // The password is read as bytes: each one is de-obfuscated before forming code units.
  ByteReader pr(record.data() + kPairsStart + 8, 4);
  std::size_t offset = pr.u16le();
  std::size_t chars = pr.u16le();
  if (chars > 0) {
    if (offset + chars * 2 > record.size()) return std::nullopt;
    Bytes clear(chars * 2);
    for (std::size_t i = 0; i < clear.size(); ++i) {
      clear[i] = deobfuscatePasswordByte(record[offset + i]);
    }
    login.password = utf16leToString(clear.data(), chars);
  }
  return login;
}

std::string tdsVersionName(std::uint32_t version) {
  switch (version) {
    case 0x70000000:
      return "7.0";
    case 0x71000000:
    case 0x71000001:
      return "7.1";
    case 0x72090002:
      return "7.2";
    case 0x730A0003:
    case 0x730B0003:
      return "7.3";
    case 0x74000004:
      return "7.4";
    default: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%08X", version);
      return buf;
    }
  }
}

}  // namespace standin::tds
