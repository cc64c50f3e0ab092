#pragma once
// The byte stream that objects load from and save to. A read that finds too
// few bytes marks the stream failed; once failed, nothing is read or written.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"

class ByteStream {
 public:
  ByteStream() = default;
  explicit ByteStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool failed() const { return failed_; }
  void markFailed() { failed_ = true; }

  // 32-bit integers: 4 bytes, least significant first.
  void writeInt32(int32_t v);
  bool readInt32(int32_t& v);  // false (and v untouched) when failed or short
  // Text: 32-bit unit count, then the UTF-16 units little-endian.
  void writeText(const Text& t);
  bool readText(Text& t);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t readPosition() const { return pos_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};
