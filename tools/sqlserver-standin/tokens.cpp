/*
 * Writes TDS reply tokens into one ByteWriter in the order the callers ask for them. Tokens with a
 * two-byte length go through lengthPrefixed, which reserves the length and fills it in once the
 * body is written. colMetadata and row read the same Column list, so a row's encoding follows the
 * metadata sent before it. The caller collects the payload with take().
 */
#include "tokens.h"

#include <stdexcept>

namespace standin::tds {
namespace {

// Writes a token whose body is preceded by a 2-byte length: the caller fills the body.
template <typename Body>
void lengthPrefixed(ByteWriter& w, std::uint8_t token, Body body) {
  w.u8(token);
  // The length counts only the body, not the token byte or the two length bytes themselves.
  std::size_t at = w.size();
  w.u16le(0);
  body();
  w.patchU16le(at, static_cast<std::uint16_t>(w.size() - at - 2));
}

}  // namespace

void TokenWriter::envChange(std::uint8_t type, std::u16string_view newValue,
                            std::u16string_view oldValue) {
  lengthPrefixed(w_, kEnvChange, [&] {
    w_.u8(type);
    w_.bVarchar(newValue);
    w_.bVarchar(oldValue);
  });
}

void TokenWriter::envChangeCollation() {
  lengthPrefixed(w_, kEnvChange, [&] {
    w_.u8(kEnvCollation);
    // The new value is the collation with its one-byte length; the old value is empty.
    w_.u8(sizeof kDefaultCollation);
    w_.append(kDefaultCollation, sizeof kDefaultCollation);
    w_.u8(0);
  });
}

void TokenWriter::envChangeTransaction(std::uint8_t type, std::uint64_t descriptor) {
  lengthPrefixed(w_, kEnvChange, [&] {
    w_.u8(type);
    const bool begins = type == kEnvBeginTransaction;
    // Side 0 is the new value and side 1 the old one.
    for (int side = 0; side < 2; ++side) {
      // Begin: new value is the descriptor, old is empty; commit and rollback the reverse.
      if ((side == 0) == begins) {
        w_.u8(8);
        w_.u64le(descriptor);
      } else {
        w_.u8(0);
      }
    }
  });
}

void TokenWriter::message(const ServerMessage& m) {
  // Severity 10 or lower goes out as INFO, anything above as ERROR.
  lengthPrefixed(w_, m.severity > 10 ? kError : kInfo, [&] {
    w_.u32le(static_cast<std::uint32_t>(m.number));
    w_.u8(m.state);
    w_.u8(m.severity);
    // The message text has a two-byte length; the server and procedure names have one-byte
    // lengths.
    w_.usVarchar(m.text);
    w_.bVarchar(m.server);
    w_.bVarchar(m.procedure);
    w_.u32le(static_cast<std::uint32_t>(m.line));
  });
}

void TokenWriter::loginAck(std::uint32_t tdsVersion, std::u16string_view program,
                           std::uint32_t programVersion) {
  // The client takes the program name's length from the token length, so it must be exact.
  lengthPrefixed(w_, kLoginAck, [&] {
    w_.u8(0x01);  // interface: SQL
    // Both versions are big-endian, unlike the little-endian fields elsewhere.
    w_.u32be(tdsVersion);
    w_.bVarchar(program);
    w_.u32be(programVersion);
  });
}

void TokenWriter::done(std::uint16_t status, std::uint16_t command, std::uint64_t rows) {
  w_.u8(kDone);
  w_.u16le(status);
  w_.u16le(command);
  w_.u64le(rows);
}

void TokenWriter::colMetadata(const std::vector<Column>& columns) {
  w_.u8(kColMetadata);
  w_.u16le(static_cast<std::uint16_t>(columns.size()));
  for (const Column& c : columns) {
    w_.u32le(0);                             // user type
    w_.u16le(c.nullable ? 0x0001 : 0x0000);  // flags: nullable or not, read-only
    switch (c.type) {
      case ColumnType::kTinyInt:
        w_.u8(0x30);
        break;
      case ColumnType::kSmallInt:
        w_.u8(0x34);
        break;
      case ColumnType::kInt:
        // A nullable int uses the variable-length type with a maximum length of 4, so each row
        // value needs a length byte; a non-nullable int is fixed width.
        if (c.nullable) {
          w_.u8(0x26);  // INTN
          w_.u8(4);
        } else {
          w_.u8(0x38);
        }
        break;
      case ColumnType::kNVarChar:
      case ColumnType::kNChar:
        w_.u8(c.type == ColumnType::kNChar ? 0xEF : 0xE7);
        // The maximum length is in bytes, two per character: nvarchar(128) declares 256.
        w_.u16le(static_cast<std::uint16_t>(c.maxChars * 2));
        w_.append(kDefaultCollation, sizeof kDefaultCollation);
        break;
    }
    w_.bVarchar(c.name);
  }
}

void TokenWriter::row(const std::vector<Column>& columns, const std::vector<Value>& values) {
  if (columns.size() != values.size()) throw std::logic_error("row does not match its columns");
  w_.u8(kRow);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    const bool null = std::holds_alternative<std::monostate>(values[i]);
    if (null && !c.nullable) throw std::logic_error("NULL in a column that is not nullable");
    switch (c.type) {
      case ColumnType::kTinyInt:
        // Integers are cast to the column's width, so values must fit the column's type.
        w_.u8(static_cast<std::uint8_t>(std::get<std::int64_t>(values[i])));
        break;
      case ColumnType::kSmallInt:
        w_.u16le(static_cast<std::uint16_t>(std::get<std::int64_t>(values[i])));
        break;
      case ColumnType::kInt:
        // Length byte 0 marks NULL; 4 is followed by the value.
        if (c.nullable) w_.u8(null ? 0 : 4);
        if (!null) w_.u32le(static_cast<std::uint32_t>(std::get<std::int64_t>(values[i])));
        break;
      case ColumnType::kNVarChar:
      case ColumnType::kNChar: {
        if (null) {
          // A length of 0xFFFF marks NULL in a text column.
          w_.u16le(0xFFFF);
          break;
        }
        std::u16string text = std::get<std::u16string>(values[i]);
        // Cut first, then pad for nchar: "master" in nchar(128) becomes 6 characters plus 122
        // blanks, 256 bytes.
        if (text.size() > c.maxChars) text.resize(c.maxChars);
        if (c.type == ColumnType::kNChar) text.resize(c.maxChars, u' ');
        w_.u16le(static_cast<std::uint16_t>(text.size() * 2));
        w_.utf16(text);
        break;
      }
    }
  }
}

}  // namespace standin::tds
