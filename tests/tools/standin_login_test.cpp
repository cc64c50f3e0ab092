// Decoding of the LOGIN7 record and the login-related encodings that FreeTDS is strict about.
#include <gtest/gtest.h>

#include "login7.h"
#include "prelogin.h"
#include "text.h"
#include "tokens.h"

namespace standin::tds {
namespace {

// A LOGIN7 record laid out as FreeTDS 1.3 sends it for TDS 7.4.
struct LoginFields {
  // language is left empty, so the default record always has one zero-length field.
  std::u16string host = u"vm", user = u"sa", password = u"Secret#1", app = u"TSQL",
                 server = u"127.0.9.1", library = u"TDS-Library", language, database = u"Maroveldb";
};

// Swaps the two nibbles, then XORs with 0xA5. For example, 0x12 becomes 0x21 and then 0x84. The
// shift is done in int, and the cast keeps the low 8 bits.
std::uint8_t obfuscate(std::uint8_t b) {
  return static_cast<std::uint8_t>(((b << 4) | (b >> 4)) ^ 0xA5);
}

// The record is 36 bytes of fixed values, then offset/length pairs up to byte 94, then the text.
// Every offset counts from the start of the record, and lengths count UTF-16 characters, not
// bytes.
Bytes buildLogin7(const LoginFields& f) {
  constexpr std::size_t kFixed = 94;
  ByteWriter data;
  ByteWriter pairs;
  // Writes the field's offset as 94 plus the text already stored, and its length in characters,
  // then appends its UTF-16 bytes. Password bytes are scrambled one by one. With the defaults,
  // host "vm" sits at 94 with length 2 and takes 4 bytes, so user "sa" starts at 98.
  auto field = [&](const std::u16string& s, bool password = false) {
    pairs.u16le(static_cast<std::uint16_t>(kFixed + data.size()));
    pairs.u16le(static_cast<std::uint16_t>(s.size()));
    ByteWriter text;
    text.utf16(s);
    for (std::uint8_t b : text.data()) data.u8(password ? obfuscate(b) : b);
  };
  field(f.host);
  field(f.user);
  field(f.password, true);
  field(f.app);
  field(f.server);
  pairs.u16le(0);  // extension
  pairs.u16le(0);
  field(f.library);
  field(f.language);
  field(f.database);
  for (int i = 0; i < 6; ++i) pairs.u8(0);     // client id
  for (int i = 0; i < 3; ++i) pairs.u32le(0);  // SSPI, attach file, change password
  pairs.u32le(0);                              // long SSPI length

  ByteWriter w;
  // Total length first: the 36-byte head plus the pairs and the text.
  w.u32le(static_cast<std::uint32_t>(36 + pairs.size() + data.size()));
  w.u32le(kTds74);
  w.u32le(4096);
  w.u32le(0x07000000);  // client program version
  w.u32le(1234);        // pid
  w.u32le(0);           // connection id
  w.u8(0xE0);
  w.u8(0x03);
  w.u8(0x00);
  w.u8(0x00);
  w.u32le(0);      // time zone
  w.u32le(0x436);  // LCID
  w.append(pairs.data());
  w.append(data.data());
  // The pairs must end exactly at byte 94, or every offset written above would point to the wrong
  // place.
  EXPECT_EQ(36 + pairs.size(), kFixed);
  return w.take();
}

TEST(StandinLogin7, DecodesEveryFieldAndDeobfuscatesThePassword) {
  LoginFields f;
  f.password = u"P\u00e4ss w\u00f6rd\u2713;}";  // bytes above 0x7F and both halves of a nibble swap
  // The decoder has to unscramble each byte before decoding UTF-16, or the non-ASCII characters
  // would come back wrong.
  auto login = decodeLogin7(buildLogin7(f));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->tdsVersion, kTds74);
  EXPECT_EQ(login->packetSize, 4096u);
  EXPECT_EQ(login->hostName, f.host);
  EXPECT_EQ(login->userName, f.user);
  EXPECT_EQ(login->password, f.password);
  EXPECT_EQ(login->appName, f.app);
  EXPECT_EQ(login->serverName, f.server);
  EXPECT_EQ(login->libraryName, f.library);
  EXPECT_EQ(login->database, f.database);
}

// An empty field still gets an offset, with length 0, and must decode as an empty string, not as a
// failure.
TEST(StandinLogin7, EmptyFieldsDecodeAsEmpty) {
  LoginFields f;
  f.password = u"";
  f.database = u"";
  f.app = u"";
  auto login = decodeLogin7(buildLogin7(f));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->password, u"");
  EXPECT_EQ(login->database, u"");
  EXPECT_EQ(login->userName, u"sa");
}

TEST(StandinLogin7, RejectsRecordsThatPointOutsideThemselves) {
  // With the defaults the text is 45 characters, so the record is 94 + 90 = 184 bytes. That length
  // fits in byte 0 alone, which is why only byte 0 is rewritten below.
  Bytes good = buildLogin7({});
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"shorter than the fixed part", Bytes(good.begin(), good.begin() + 60)});
  Bytes cut = good;
  cut.resize(good.size() - 4);  // the database name now runs past the end
  cut[0] = static_cast<std::uint8_t>(cut.size());
  cases.push_back({"truncated data", cut});
  Bytes longer = good;
  longer[0] = static_cast<std::uint8_t>(good.size() + 10);  // declared length beyond the packet
  cases.push_back({"declared length too long", longer});
  Bytes farUser = good;
  // Bytes 40 and 41 are the user name's offset: 36 fixed bytes plus the 4-byte host pair.
  farUser[40] = 0xF0;  // user name offset far past the end
  farUser[41] = 0xFF;
  cases.push_back({"field offset past the end", farUser});
  Bytes farPassword = good;
  // Byte 46 is the low byte of the password length: the host and user pairs end at 44, and the
  // password's offset takes 44 and 45.
  farPassword[46] = 0xFF;  // password length of 255 characters
  cases.push_back({"password length past the end", farPassword});
  for (const Case& c : cases) EXPECT_FALSE(decodeLogin7(c.bytes)) << c.name;
}

// The two-byte little-endian length after the token byte must equal the count of bytes after those
// first three.
TEST(StandinLoginTokens, LoginAckLengthCoversExactlyItsBody) {
  TokenWriter w;
  w.loginAck(kTds74, u"Microsoft SQL Server", 0x0F0007D0);
  Bytes b = w.take();
  ASSERT_GE(b.size(), 3u);
  EXPECT_EQ(b[0], kLoginAck);
  std::size_t declared = b[1] | (b[2] << 8);
  EXPECT_EQ(declared, b.size() - 3);
  // Interface, then the version big-endian as 74 00 00 04.
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ((Bytes{b[4], b[5], b[6], b[7]}), (Bytes{0x74, 0x00, 0x00, 0x04}));
  // The program name "Microsoft SQL Server" is 20 characters, so its length byte is 20.
  EXPECT_EQ(b[8], 20);  // program name length in characters
}

TEST(StandinLoginTokens, SeverityChoosesBetweenInfoAndError) {
  // The cases bracket the boundary: severities up to 10 give an info token, and 11 or above give
  // an error token.
  for (auto [severity, token] : {std::pair{0, kInfo}, {10, kInfo}, {11, kError}, {14, kError}}) {
    TokenWriter w;
    ServerMessage m;
    m.number = 18456;
    m.severity = static_cast<std::uint8_t>(severity);
    m.text = u"Login failed for user 'sa'.";
    w.message(m);
    EXPECT_EQ(w.take()[0], token) << "severity " << severity;
  }
}

TEST(StandinPrelogin, ReplyOffersNoEncryptionAndParses) {
  auto reply = parsePrelogin(buildPreloginReply());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->encryption, kEncryptNotSupported);
}

TEST(StandinPrelogin, MalformedOptionTablesAreRejected) {
  EXPECT_FALSE(parsePrelogin({}));                                    // no terminator
  EXPECT_FALSE(parsePrelogin({0x01, 0x00, 0x06, 0x00}));              // entry cut short
  EXPECT_FALSE(parsePrelogin({0x01, 0x00, 0x40, 0x00, 0x01, 0xFF}));  // data past the end
  EXPECT_TRUE(parsePrelogin({0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, 0x00}));
}

// An nchar(8) value "log" is padded to 8 characters, 16 bytes with a 16 prefix. The nvarchar value
// stays 3 characters, 6 bytes. Together with the token byte, the row is 1 + 2 + 16 + 2 + 6 = 27
// bytes.
TEST(StandinRowEncoding, NcharValuesArePaddedWithBlanksToTheColumnLength) {
  std::vector<Column> cols = {{u"name", ColumnType::kNChar, 8}, {u"v", ColumnType::kNVarChar, 8}};
  TokenWriter w;
  w.row(cols, {std::u16string(u"log"), std::u16string(u"log")});
  Bytes b = w.take();
  ASSERT_EQ(b.size(), 1u + 2 + 16 + 2 + 6);
  EXPECT_EQ(b[1] | (b[2] << 8), 16);
  EXPECT_EQ(utf16leToString(b.data() + 3, 8), u"log     ");
  EXPECT_EQ(b[19] | (b[20] << 8), 6);
  EXPECT_EQ(utf16leToString(b.data() + 21, 3), u"log");
}

}  // namespace
}  // namespace standin::tds
