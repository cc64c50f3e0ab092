// Encoding of the TDS 7.4 reply tokens the stand-in sends.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "bytes.h"

namespace standin::tds {

enum TokenId : std::uint8_t {
  kColMetadata = 0x81,
  kError = 0xAA,
  kInfo = 0xAB,
  kLoginAck = 0xAD,
  kRow = 0xD1,
  kEnvChange = 0xE3,
  kDone = 0xFD,
};

enum DoneStatus : std::uint16_t {
  kDoneFinal = 0x00,
  kDoneMore = 0x01,
  kDoneError = 0x02,
  kDoneCount = 0x10,
  kDoneAttention = 0x20,
};

enum EnvChangeType : std::uint8_t {
  kEnvDatabase = 1,
  kEnvLanguage = 2,
  kEnvPacketSize = 4,
  kEnvCollation = 7,
  kEnvBeginTransaction = 8,
  kEnvCommitTransaction = 9,
  kEnvRollbackTransaction = 10,
};

// Current-command codes carried by DONE.
constexpr std::uint16_t kCmdSelect = 0xC1;
constexpr std::uint16_t kCmdNone = 0x00;

constexpr std::uint32_t kTds74 = 0x74000004;

// SQL_Latin1_General_CP1_CI_AS, as SQL Server announces it at login.
constexpr std::uint8_t kDefaultCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};

struct ServerMessage {
  std::int32_t number = 0;
  std::uint8_t state = 1;
  std::uint8_t severity = 0;  // 10 or lower travels as INFO, above as ERROR
  std::u16string text;
  std::u16string server;
  std::u16string procedure;
  std::int32_t line = 1;
};

enum class ColumnType { kTinyInt, kSmallInt, kInt, kNVarChar, kNChar };

struct Column {
  std::u16string name;
  ColumnType type = ColumnType::kInt;
  std::uint16_t maxChars = 0;  // text columns only
  // A nullable int travels as INTN; a nullable text column only carries the flag.
  bool nullable = false;
};

// NULL (std::monostate) only in a nullable column.
using Value = std::variant<std::int64_t, std::u16string, std::monostate>;

// Appends tokens to one reply payload.
class TokenWriter {
 public:
  void envChange(std::uint8_t type, std::u16string_view newValue, std::u16string_view oldValue);
  void envChangeCollation();
  // Begin (the new descriptor), commit or rollback (the old one) of a transaction: 8-byte
  // transaction descriptors where the strings of the other types stand.
  void envChangeTransaction(std::uint8_t type, std::uint64_t descriptor);
  // INFO or ERROR, chosen by the severity.
  void message(const ServerMessage& m);
  void loginAck(std::uint32_t tdsVersion, std::u16string_view program,
                std::uint32_t programVersion);
  void done(std::uint16_t status, std::uint16_t command, std::uint64_t rows);
  void colMetadata(const std::vector<Column>& columns);
  // Values in column order; integers for integer columns, text for text columns, NULL where
  // the column is nullable. nchar values are blank-padded to the column's length, as the
  // server stores them.
  void row(const std::vector<Column>& columns, const std::vector<Value>& values);

  bool empty() const { return w_.size() == 0; }
  Bytes take() { return w_.take(); }

 private:
  ByteWriter w_;
};

}  // namespace standin::tds
