/*
 * Writes and reads little-endian 32-bit integers and length-prefixed UTF-16 text in a byte vector.
 * A single read position advances through the bytes, and a sticky failed flag stops every later
 * read and write.
 */
#include "core/byte_stream.h"

namespace {

void putUint32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t getUint32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void ByteStream::writeInt32(int32_t v) {
  if (failed_) return;
  putUint32(bytes_, static_cast<uint32_t>(v));
}

bool ByteStream::readInt32(int32_t& v) {
  if (failed_) return false;
  // pos_ only advances after a length check, so it never passes the size and the subtraction
  // cannot wrap.
  if (bytes_.size() - pos_ < 4) {
    failed_ = true;
    return false;
  }
  v = static_cast<int32_t>(getUint32(bytes_.data() + pos_));
  pos_ += 4;
  return true;
}

void ByteStream::writeText(const Text& t) {
  if (failed_) return;
  writeInt32(static_cast<int32_t>(t.size()));
  for (char16_t unit : t) {
    bytes_.push_back(static_cast<uint8_t>(unit));
    bytes_.push_back(static_cast<uint8_t>(unit >> 8));
  }
}

bool ByteStream::readText(Text& t) {
  int32_t count = 0;
  if (!readInt32(count)) return false;
  const size_t needed = static_cast<size_t>(count) * 2;
  // A negative count fails, as does a count whose units, two bytes each, need more than is left.
  // For example, a count of 3 needs 6 bytes.
  if (count < 0 || bytes_.size() - pos_ < needed) {
    failed_ = true;
    return false;
  }
  // t is assigned only after every unit has been decoded.
  Text read(static_cast<size_t>(count), u'\0');
  for (char16_t& unit : read) {
    unit = static_cast<char16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
  }
  t = std::move(read);
  return true;
}
