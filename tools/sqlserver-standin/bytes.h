// Byte buffers with the integer and string encodings TDS uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

using Bytes = std::vector<std::uint8_t>;

// Appends integers (little- or big-endian) and UTF-16LE strings to a buffer.
class ByteWriter {
 public:
  void u8(std::uint8_t v) { buf_.push_back(v); }
  void u16le(std::uint16_t v);
  void u16be(std::uint16_t v);
  void u32le(std::uint32_t v);
  void u32be(std::uint32_t v);
  void u64le(std::uint64_t v);
  void append(const Bytes& b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
  void append(const std::uint8_t* p, std::size_t n) { buf_.insert(buf_.end(), p, p + n); }
  // Code units only, no length prefix.
  void utf16(std::u16string_view s);
  // B_VARCHAR: one length byte (in characters), then the text. Longer text is cut.
  void bVarchar(std::u16string_view s);
  // US_VARCHAR: two length bytes (in characters), then the text.
  void usVarchar(std::u16string_view s);
  void patchU16le(std::size_t at, std::uint16_t v);

  std::size_t size() const { return buf_.size(); }
  const Bytes& data() const { return buf_; }
  Bytes take() { return std::move(buf_); }

 private:
  Bytes buf_;
};

// Reads little- and big-endian integers from a byte range. A read past the end yields 0 and
// sets failed(), so a decoder checks once at the end instead of after every field.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  std::uint8_t u8();
  std::uint16_t u16le();
  std::uint16_t u16be();
  std::uint32_t u32le();
  void skip(std::size_t n);
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return failed_ ? 0 : n_ - pos_; }
  bool failed() const { return failed_; }

 private:
  bool need(std::size_t n);
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace standin
