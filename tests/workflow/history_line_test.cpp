// One history record as one JSON line: the exact line, the reader that takes
// it back, the time stamp and the passwords taken out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "workflow/history.h"

namespace {

// Gives every case the same time stamp and, unless told otherwise, the same node, so each expected
// line is known byte for byte.
HistoryEntry entry(HistoryRecord record, Text node = u"PARK-DB1") {
  return {u"2026-12-16T21:45:03+08:00", std::move(node), std::move(record)};
}

// The start shared by lines with the default node; the cases with an empty node and a Chinese node
// spell their start out in full.
const std::string kStamp = R"({"time":"2026-12-16T21:45:03+08:00","node":"PARK-DB1",)";

struct LineCase {
  const char* name;
  HistoryEntry entry;
  std::string line;
  bool readsBack;  // false where the writer had to replace something
};

// Builds the table anew on each call. Both the writer test and the reader test use it, and index 3
// is the broken-surrogate case checked on its own below.
std::vector<LineCase> lineCases() {
  HistoryRecord cleaned;
  cleaned.action = u"立即清理日志";
  cleaned.server = u"192.168.10.20";
  cleaned.sizesBefore = u"data=5120MB log=6144MB";
  cleaned.sizesAfter = u"data=5120MB log=11MB";
  cleaned.outcome = u"cleaned";
  cleaned.messages = {
      {5701, u"01000", u"[FreeTDS][SQL Server]Changed database context to 'MarovelDB'."},
      {9008, u"01000", u"Cannot shrink log file 2 (MarovelDB_log) because the logical log file."}};
  cleaned.logReuseWait = u"NOTHING";
  cleaned.recoveryAfter = u"FULL";
  cleaned.elapsedMs = 2350;

  HistoryRecord otherNode;
  otherNode.action = u"系统初始化";
  otherNode.outcome = u"other-node";

  HistoryRecord escaped;
  escaped.action = u"系统初始化";
  escaped.server = u"PARK-DB1\\SQLEXPRESS,1433";
  escaped.outcome = u"connect-failed";
  escaped.messages = {
      {4060, u"42000", u"Cannot open database \"Maroveldb\" requested by the login."},
      {-1, u"HYT00", u"line\r\nnext\ttab\x01\x1f\x7f\b\f end"},
      {18456, u"28000", u"用户 'sa' 登录失败。"}};
  escaped.sizesBefore = u"无法读取";
  escaped.elapsedMs = 15012;

  HistoryRecord unpaired;
  unpaired.action = u"系统初始化";
  unpaired.outcome = u"connected";
  unpaired.server = u"\U00020000-\xD800x";  // a pair, then a lone surrogate

  return {
      {"a cleanup with the server's messages", entry(cleaned),
       kStamp +
           R"("action":"立即清理日志","server":"192.168.10.20",)"
           R"("sizesBefore":"data=5120MB log=6144MB","sizesAfter":"data=5120MB log=11MB",)"
           R"("outcome":"cleaned","messages":[)"
           R"({"number":5701,"sqlState":"01000","text":"[FreeTDS][SQL Server]Changed database )"
           R"(context to 'MarovelDB'."},)"
           R"({"number":9008,"sqlState":"01000","text":"Cannot shrink log file 2 (MarovelDB_log) )"
           R"(because the logical log file."}],)"
           R"("logReuseWait":"NOTHING","recoveryAfter":"FULL","elapsedMs":2350})",
       true},
      {"nothing known but the outcome", entry(otherNode, u""),
       R"({"time":"2026-12-16T21:45:03+08:00","node":"","action":"系统初始化","server":"",)"
       R"("sizesBefore":"","sizesAfter":"","outcome":"other-node","messages":[],)"
       R"("logReuseWait":"","recoveryAfter":"","elapsedMs":0})",
       true},
      {"quotes, backslashes, control characters, Chinese", entry(escaped, u"停车场主机"),
       R"({"time":"2026-12-16T21:45:03+08:00","node":"停车场主机","action":"系统初始化",)"
       R"("server":"PARK-DB1\\SQLEXPRESS,1433","sizesBefore":"无法读取","sizesAfter":"",)"
       R"("outcome":"connect-failed","messages":[)"
       R"({"number":4060,"sqlState":"42000","text":"Cannot open database \"Maroveldb\" )"
       R"(requested by the login."},)"
       R"({"number":-1,"sqlState":"HYT00","text":"line\r\nnext\ttab\u0001\u001f\u007f\b\f end"},)"
       R"({"number":18456,"sqlState":"28000","text":"用户 'sa' 登录失败。"}],)"
       R"("logReuseWait":"","recoveryAfter":"","elapsedMs":15012})",
       true},
      {"outside the basic plane, and a broken surrogate", entry(unpaired),
       kStamp + R"("action":"系统初始化","server":")" + "\xF0\xA0\x80\x80-\xEF\xBF\xBDx" +
           R"(","sizesBefore":"","sizesAfter":"","outcome":"connected","messages":[],)"
           R"("logReuseWait":"","recoveryAfter":"","elapsedMs":0})",
       false},
  };
}

// Compares field by field so a failure names the field. The ASSERT on the message count stops the
// loop before it indexes past the shorter list.
void expectSame(const HistoryEntry& read, const HistoryEntry& written, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(read.time, written.time);
  EXPECT_EQ(read.node, written.node);
  const HistoryRecord& a = read.record;
  const HistoryRecord& b = written.record;
  EXPECT_EQ(a.action, b.action);
  EXPECT_EQ(a.server, b.server);
  EXPECT_EQ(a.sizesBefore, b.sizesBefore);
  EXPECT_EQ(a.sizesAfter, b.sizesAfter);
  EXPECT_EQ(a.outcome, b.outcome);
  ASSERT_EQ(a.messages.size(), b.messages.size());
  for (std::size_t i = 0; i < a.messages.size(); ++i) {
    EXPECT_EQ(a.messages[i].number, b.messages[i].number);
    EXPECT_EQ(a.messages[i].sqlState, b.messages[i].sqlState);
    EXPECT_EQ(a.messages[i].text, b.messages[i].text);
  }
  EXPECT_EQ(a.logReuseWait, b.logReuseWait);
  EXPECT_EQ(a.recoveryAfter, b.recoveryAfter);
  EXPECT_EQ(a.elapsedMs, b.elapsedMs);
}

// Each line must match exactly, which fixes key order, spelling and escapes. It must also hold no
// LF, since one record is one line of the file.
TEST(HistoryLine, WritesEachRecordAsOneJsonLine) {
  for (const LineCase& c : lineCases()) {
    const std::string line = history::lineOf(c.entry);
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(line.find('\n'), std::string::npos) << c.name;
  }
}

// Every case's line must parse, but only cases with readsBack set must give back the same entry.
TEST(HistoryLine, ReadsBackWhatItWrote) {
  for (const LineCase& c : lineCases()) {
    HistoryEntry read;
    ASSERT_TRUE(history::readLine(c.line, read)) << c.name;
    if (c.readsBack) expectSame(read, c.entry, c.name);
  }
  HistoryEntry read;
  // In case 3 the surrogate pair comes back whole and the lone surrogate as U+FFFD.
  ASSERT_TRUE(history::readLine(lineCases()[3].line, read));
  EXPECT_EQ(read.record.server, u"\U00020000-\xFFFDx");
}

TEST(HistoryLine, ReadsOtherOrdersEscapesAndKeysItDoesNotKnow) {
  const std::string line =
      R"( { "outcome" : "cleaned", "later":{"a":[1,-2.5e3,true,false,null,"}"]},)"
      R"( "action":"\u7acb\u5373\u6e05\u7406\u65e5\u5fd7", "time":"t",)"
      R"( "messages":[ {"text":"a\/b \ud840\udc00","number":-5,"more":{}} ],)"
      R"( "elapsedMs":-9223372036854775808 } )";
  HistoryEntry read;
  ASSERT_TRUE(history::readLine(line, read));
  EXPECT_EQ(read.record.action, u"立即清理日志");
  EXPECT_EQ(read.record.outcome, u"cleaned");
  ASSERT_EQ(read.record.messages.size(), 1u);
  EXPECT_EQ(read.record.messages[0].number, -5);
  EXPECT_EQ(read.record.messages[0].text, u"a/b \U00020000");
  EXPECT_EQ(read.record.elapsedMs, INT64_MIN);
}

// time, action and outcome are required. Numbers must be whole and fit their type, text must be a
// string with valid escapes and no raw control characters, and nothing may follow the closing
// brace.
TEST(HistoryLine, RefusesWhatIsNotARecord) {
  const std::string good = lineCases()[0].line;
  const std::string head = R"({"time":"t","action":"a","outcome":"o")";
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"empty", ""},
      {"not JSON", "2026-12-16 21:45:03 cleaned"},
      {"cut short", good.substr(0, good.size() / 2)},
      {"cut before the last brace", good.substr(0, good.size() - 1)},
      {"more after the record", good + "x"},
      {"two records", good + good},
      {"no time", R"({"action":"a","outcome":"o"})"},
      {"no action", R"({"time":"t","outcome":"o"})"},
      {"no outcome", R"({"time":"t","action":"a"})"},
      {"a number as text", head + R"(,"elapsedMs":"12"})"},
      {"a fraction", head + R"(,"elapsedMs":1.5})"},
      {"past int64", head + R"(,"elapsedMs":9223372036854775808})"},
      {"a message number past int32", head + R"(,"messages":[{"number":4294967296}]})"},
      {"text as a number", head + R"(,"server":5})"},
      {"a raw tab inside text", head + ",\"server\":\"a\tb\"}"},
      {"an unknown escape", head + R"(,"server":"a\qb"})"},
      {"a short \\u escape", head + R"(,"server":"\u12"})"},
      {"an unclosed text", head + R"(,"server":"abc})"},
      {"a missing comma", R"({"time":"t" "action":"a","outcome":"o"})"},
      {"nested too deep", head + R"(,"later":)" + std::string(100000, '[') + "}"},
  };
  for (const auto& c : cases) {
    HistoryEntry read;
    // A marker: a refused line must leave the entry as it was.
    read.node = u"untouched";
    EXPECT_FALSE(history::readLine(c.line, read)) << c.name;
    EXPECT_EQ(read.node, u"untouched") << c.name;
  }
}

// The last field is minutes east of UTC: 480 gives +08:00, -210 gives -03:30 and 345 gives +05:45.
// -30 keeps its minus sign although the hours are zero.
TEST(HistoryLine, StampsTheLocalTimeWithItsOffset) {
  const struct {
    LocalTime time;
    const char16_t* iso;
  } cases[] = {
      {{2026, 12, 16, 21, 45, 3, 480}, u"2026-12-16T21:45:03+08:00"},
      {{2027, 1, 2, 3, 4, 5, -210}, u"2027-01-02T03:04:05-03:30"},
      {{2026, 6, 30, 23, 59, 59, 345}, u"2026-06-30T23:59:59+05:45"},
      {{2026, 3, 1, 0, 0, 0, 0}, u"2026-03-01T00:00:00+00:00"},
      {{2026, 3, 1, 0, 0, 0, -30}, u"2026-03-01T00:00:00-00:30"},
  };
  for (const auto& c : cases) EXPECT_EQ(history::isoTime(c.time), c.iso);
}

// The value after PWD or PASSWORD, in any case and with blanks around '=', is hidden up to ';' or
// the end. A brace value runs to its closing brace, '}}' standing for one brace. Quoted values
// allow doubled quotes, and an unclosed brace hides all that follows.
TEST(HistoryScrub, HidesEveryPasswordValue) {
  const struct {
    const char16_t* text;
    const char16_t* scrubbed;
  } cases[] = {
      {u"UID=sa;PWD=secret;DATABASE=Maroveldb", u"UID=sa;PWD=***;DATABASE=Maroveldb"},
      {u"password=abc", u"password=***"},
      {u"Password = abc def;Database=x", u"Password = ***;Database=x"},
      {u"pwd=a;PASSWORD=b;", u"pwd=***;PASSWORD=***;"},
      {u"PWD={a;b}}c};UID=sa", u"PWD=***;UID=sa"},
      {u"Pwd='it''s;x';UID=sa", u"Pwd=***;UID=sa"},
      {u"pwd=\"q;r\";x", u"pwd=***;x"},
      {u"PWD={never closed;UID=sa", u"PWD=***"},
      {u"string 'SERVER=x;PWD=secret' refused", u"string 'SERVER=x;PWD=***"},
      {u"PWD=", u"PWD=***"},
      {u"密码 pwd=机密;", u"密码 pwd=***;"},
      // No value to hide.
      {u"Login failed for user 'sa'. Reason: Password did not match.",
       u"Login failed for user 'sa'. Reason: Password did not match."},
      {u"pwdx=1;passwords", u"pwdx=1;passwords"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::toUtf8(history::withoutPasswords(c.text)), text::toUtf8(c.scrubbed))
        << text::toUtf8(c.text);
  }
}

// Puts one connection string with a password into every text field, the node, and a message's
// sqlState and text. The password must appear nowhere in the line, while the keys around it
// survive.
TEST(HistoryScrub, NoTextOfARecordCarriesAPasswordIntoTheLine) {
  const Text echoed = u"DRIVER={FreeTDS};SERVER=10.1.2.3;UID=sa;PWD=Kx!9#pass;DATABASE=Maroveldb";
  HistoryRecord all;
  for (Text* field : {&all.action, &all.server, &all.sizesBefore, &all.sizesAfter, &all.outcome,
                      &all.logReuseWait, &all.recoveryAfter}) {
    *field = echoed;
  }
  all.messages = {{0, u"08001", u"[unixODBC][FreeTDS]Unable to connect: " + echoed},
                  {0, u"pwd=Kx!9#pass", u"Password='Kx!9#pass'"}};
  const std::string line = history::lineOf(entry(all, u"password=Kx!9#pass"));
  EXPECT_EQ(line.find("Kx!9#pass"), std::string::npos) << line;
  EXPECT_NE(line.find("PWD=***;DATABASE=Maroveldb"), std::string::npos) << line;
}

}  // namespace
