/*
 * Builds every multi-byte write from u8 and guards every read with need, so byte order and bounds
 * are handled in one place. For example, u32le(0x12345678) appends 78 56 34 12.
 */
#include "bytes.h"

namespace standin {

void ByteWriter::u16le(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u16be(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v >> 8));
  u8(static_cast<std::uint8_t>(v));
}

void ByteWriter::u32le(std::uint32_t v) {
  u16le(static_cast<std::uint16_t>(v));
  u16le(static_cast<std::uint16_t>(v >> 16));
}

void ByteWriter::u32be(std::uint32_t v) {
  u16be(static_cast<std::uint16_t>(v >> 16));
  u16be(static_cast<std::uint16_t>(v));
}

void ByteWriter::u64le(std::uint64_t v) {
  u32le(static_cast<std::uint32_t>(v));
  u32le(static_cast<std::uint32_t>(v >> 32));
}

void ByteWriter::utf16(std::u16string_view s) {
  for (char16_t c : s) u16le(static_cast<std::uint16_t>(c));
}

void ByteWriter::bVarchar(std::u16string_view s) {
  // The length counts UTF-16 code units, not bytes, so a 300-unit string is cut to its first 255
  // units and takes 1 + 510 bytes.
  if (s.size() > 255) s = s.substr(0, 255);
  u8(static_cast<std::uint8_t>(s.size()));
  utf16(s);
}

void ByteWriter::usVarchar(std::u16string_view s) {
  if (s.size() > 65535) s = s.substr(0, 65535);
  u16le(static_cast<std::uint16_t>(s.size()));
  utf16(s);
}

void ByteWriter::patchU16le(std::size_t at, std::uint16_t v) {
  // at() throws std::out_of_range unless both bytes are already in the buffer.
  buf_.at(at) = static_cast<std::uint8_t>(v);
  buf_.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

bool ByteReader::need(std::size_t n) {
  // Comparing with n_ - pos_ rather than pos_ + n cannot overflow. Once a read has failed, every
  // later read fails too.
  if (failed_ || n > n_ - pos_) {
    failed_ = true;
    return false;
  }
  return true;
}

std::uint8_t ByteReader::u8() { return need(1) ? p_[pos_++] : 0; }

std::uint16_t ByteReader::u16le() {
  if (!need(2)) return 0;
  std::uint16_t v = static_cast<std::uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint16_t ByteReader::u16be() {
  if (!need(2)) return 0;
  std::uint16_t v = static_cast<std::uint16_t>((p_[pos_] << 8) | p_[pos_ + 1]);
  pos_ += 2;
  return v;
}

std::uint32_t ByteReader::u32le() {
  // When only the second half is missing, the result is the low half alone and failed() is set.
  std::uint32_t lo = u16le();
  std::uint32_t hi = u16le();
  return lo | (hi << 16);
}

void ByteReader::skip(std::size_t n) {
  if (need(n)) pos_ += n;
}

}  // namespace standin
