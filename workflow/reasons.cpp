/*
 * Turns what the server and the driver report into the reason sentences the list shows, built from
 * the texts in reason_texts.h. classifyConnectFailure picks one decisive message by a fixed
 * priority, and connectReason words it. The other builders each take one diagnostic result
 * (database state, reuse wait, open transaction, last log backup, a failed query) and join fixed
 * texts with the server's words. serverWord trims those words before they are compared or shown.
 * failureMessages drops notices and repeats, so only messages that say why a statement failed are
 * quoted. Nothing here keeps state between calls.
 */
#include "workflow/reasons.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "workflow/reason_texts.h"

using namespace reason_texts;

namespace reasons {
namespace {

constexpr int32_t kLoginFailed = 18456;
constexpr int32_t kCannotOpenDatabase = 4060;
constexpr int32_t kInvalidObjectName = 208;
constexpr int32_t kLogEndInUse = 9008;
// FreeTDS's "Adaptive Server connection failed": the server was reached, but
// the login broke off without a word from it, as when the TLS handshake that
// carries the login fails (FreeTDS names no TLS in its messages).
constexpr int32_t kFreeTdsConnectionFailed = 20002;

// Notices of statements that worked: database context changed, language
// changed, DBCC done.
constexpr std::array<int32_t, 3> kNotices = {5701, 5703, 2528};

// Every code unit up to the space counts as blank, control characters included, so tabs, line
// breaks and NULs are trimmed too; non-ASCII spaces are kept.
bool isBlank(char16_t c) { return c <= 32; }

// Folds only A to Z; every other character stays as it is.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// Only a copy of text is lowered, not word, so word must already be lower-case ASCII. Example:
// "SSL Provider: error" becomes "ssl provider: error" and matches "ssl".
bool containsNoCase(TextView text, TextView word) {
  Text lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
  return lower.find(word) != Text::npos;
}

// A match anywhere counts, even inside a longer word: "unencrypted" contains "encrypt".
bool mentionsTls(TextView text) {
  for (const TextView word :
       {TextView(u"ssl"), TextView(u"tls"), TextView(u"encrypt"), TextView(u"certificate")}) {
    if (containsNoCase(text, word)) return true;
  }
  return false;
}

// Takes the first match in message order and returns a pointer into messages, valid only while
// that vector lives unchanged; null when nothing matches.
const ServerMessage* find(const std::vector<ServerMessage>& messages,
                          bool (*matches)(const ServerMessage&)) {
  const auto m = std::find_if(messages.begin(), messages.end(), matches);
  return m == messages.end() ? nullptr : &*m;
}

bool isLoginFailed(const ServerMessage& m) { return m.number == kLoginFailed; }
bool isCannotOpenDatabase(const ServerMessage& m) { return m.number == kCannotOpenDatabase; }
// Matches by SQLSTATE or by text alone, whatever the number. It is tried before the timeout and
// unreachable tests, so a timeout message whose text mentions encryption is classed as TLS or
// driver.
bool isTlsOrDriver(const ServerMessage& m) {
  return m.sqlState == u"IM002" || m.sqlState == u"IM003" || mentionsTls(m.text);
}
bool isLoginTimeout(const ServerMessage& m) { return m.sqlState == u"HYT00"; }
bool isFailedAfterConnect(const ServerMessage& m) { return m.number == kFreeTdsConnectionFailed; }
bool isUnreachable(const ServerMessage& m) {
  return m.sqlState == u"08001" || m.sqlState == u"08S01";
}
// Tried before plain isUnreachable so that, among several unreachable messages, one with a number
// wins and messageCode shows that number instead of a bare SQLSTATE.
bool isNumberedUnreachable(const ServerMessage& m) { return isUnreachable(m) && m.number != 0; }

// A message is a notice by one of the three numbers, or as number 0 with an SQLSTATE of class 01;
// other number-0 messages from the driver are kept as failures.
bool isNotice(const ServerMessage& m) {
  if (std::find(kNotices.begin(), kNotices.end(), m.number) != kNotices.end()) return true;
  // PRINT output: number 0 with an informational SQLSTATE.
  return m.number == 0 && m.sqlState.starts_with(u"01");
}

Text bracketed(TextView inside) { return Text(kOpen) + Text(inside) + Text(kClose); }

// "（code）：text", as a server message is quoted after a lead.
Text codeThenText(const Text& lead, const ServerMessage& m) {
  // The lead supplies the opening bracket; only the closing one is added here, right after the
  // code and before the colon and the text.
  return lead + messageCode(m) + Text(kClose) + Text(kColon) + shownServerText(m.text);
}

// Pairs a log_reuse_wait_desc value with its sentence; both are views, so the table can be
// constexpr.
struct WaitSentence {
  std::u16string_view wait;
  std::u16string_view sentence;
};

// The reasons that hold a log whatever the step.
constexpr std::array<WaitSentence, 10> kHoldingWaits = {{
    {u"ACTIVE_BACKUP_OR_RESTORE", kWaitBackupOrRestore},
    {u"ACTIVE_TRANSACTION", kWaitTransaction},
    {u"DATABASE_MIRRORING", kWaitMirroring},
    {u"REPLICATION", kWaitReplication},
    {u"DATABASE_SNAPSHOT_CREATION", kWaitSnapshot},
    {u"LOG_SCAN", kWaitLogScan},
    {u"AVAILABILITY_REPLICA", kWaitReplica},
    {u"OLDEST_PAGE", kWaitOldestPage},
    {u"OTHER_TRANSIENT", kWaitTransient},
    {u"XTP_CHECKPOINT", kWaitXtpCheckpoint},
}};

// The three waits whose sentence depends on the step are tested first; after a cleanup, NOTHING
// and CHECKPOINT give the same end-in-use sentence that endInUseReason uses. Comparisons are exact
// and case-sensitive, so wait must already be trimmed; any value not listed falls to kWaitOther.
TextView waitSentence(LogStep step, TextView wait) {
  const bool atStart = step == LogStep::atStart;
  if (wait == u"NOTHING") return atStart ? kWaitNothingAtStart : kEndInUse;
  if (wait == u"CHECKPOINT") return atStart ? kWaitCheckpointAtStart : kEndInUse;
  if (wait == u"LOG_BACKUP") return atStart ? kWaitLogBackupAtStart : kWaitLogBackupAfter;
  for (const WaitSentence& w : kHoldingWaits) {
    if (w.wait == wait) return w.sentence;
  }
  return kWaitOther;
}

TextView stepLead(LogStep step) { return step == LogStep::atStart ? kLargeLead : kStillLargeLead; }

// Trims value and, if nothing is left, puts kEmptyValue in its place so the sentence never has a
// gap.
Text orEmptyMark(const Text& value) {
  const Text shown = serverWord(value);
  return shown.empty() ? Text(kEmptyValue) : shown;
}

}  // namespace

// Only the ends are trimmed; inner blanks stay. An all-blank value becomes empty, which callers
// read as not set.
Text serverWord(TextView value) {
  while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
  return Text(value);
}

// Each test runs over all messages before the next test is tried, so priority goes by kind, not by
// message order. A 4060 anywhere beats a 18456 that came first. When nothing matches, the result
// is still tlsOrDriver with the first message; only an empty list gives unknown.
ConnectDiagnosis classifyConnectFailure(const std::vector<ServerMessage>& messages) {
  // The default diagnosis is unknown, which connectReason turns into an empty reason.
  if (messages.empty()) return {};
  // In order of what says most: the server's own refusal, then what the driver met.
  const std::pair<ConnectFailure, bool (*)(const ServerMessage&)> order[] = {
      {ConnectFailure::databaseUnavailable, isCannotOpenDatabase},
      {ConnectFailure::loginRefused, isLoginFailed},
      {ConnectFailure::tlsOrDriver, isTlsOrDriver},
      {ConnectFailure::loginTimeout, isLoginTimeout},
      {ConnectFailure::tlsOrDriver, isFailedAfterConnect},
      {ConnectFailure::serverNotFound, isNumberedUnreachable},
      {ConnectFailure::serverNotFound, isUnreachable},
  };
  for (const auto& [kind, matches] : order) {
    if (const ServerMessage* m = find(messages, matches)) return {kind, *m};
  }
  return {ConnectFailure::tlsOrDriver, messages.front()};
}

// serverAddress goes into the sentence as given. Only serverNotFound quotes the decisive message's
// code, and only tlsOrDriver quotes its code and text.
Text connectReason(const ConnectDiagnosis& diagnosis, const Text& serverAddress) {
  switch (diagnosis.kind) {
    case ConnectFailure::unknown:
      return {};
    case ConnectFailure::loginRefused:
      return Text(kLoginRefused);
    case ConnectFailure::databaseUnavailable:
      return Text(kDatabaseUnavailable);
    case ConnectFailure::loginTimeout:
      return Text(kLoginTimeoutBefore) + serverAddress + Text(kLoginTimeoutAfter);
    case ConnectFailure::serverNotFound:
      return Text(kServerNotFoundBefore) + serverAddress + Text(kServerNotFoundMiddle) +
             messageCode(diagnosis.decisive) + Text(kServerNotFoundAfter);
    case ConnectFailure::tlsOrDriver:
      return codeThenText(Text(kDriverOrTls), diagnosis.decisive);
  }
  // Reached only by a ConnectFailure value the switch does not name.
  return {};
}

Text noAddressReason(const Text& configPath) {
  if (configPath.empty()) return Text(kNoAddress);
  return Text(kNoAddressBefore) + configPath + Text(kNoAddressInFile);
}

// Number 0 marks a driver message, so its SQLSTATE is shown instead. Example: number 18456 gives
// kErrorNumber then "18456"; number 0 with state HYT00 gives "HYT00".
Text messageCode(const ServerMessage& message) {
  if (message.number == 0) return message.sqlState;
  return Text(kErrorNumber) + text::decimal(message.number);
}

Text shownServerText(TextView text) {
  // "[FreeTDS][SQL Server]Login failed ..." -> "Login failed ..."
  while (!text.empty() && text.front() == u'[') {
    // An unclosed '[' stops the loop and leaves the rest as it is. Brackets later in the text are
    // kept, and blanks left after the last tag are trimmed by serverWord.
    const std::size_t end = text.find(u']');
    if (end == TextView::npos) break;
    text.remove_prefix(end + 1);
  }
  return serverWord(text);
}

// Keeps first occurrences in their order. A repeat has both the same number and the same text, so
// the same number with a different text is kept.
std::vector<ServerMessage> failureMessages(const std::vector<ServerMessage>& messages) {
  std::vector<ServerMessage> told;
  for (const ServerMessage& m : messages) {
    if (isNotice(m) || m.number == kLogEndInUse) continue;
    const bool seen = std::any_of(told.begin(), told.end(), [&](const ServerMessage& t) {
      return t.number == m.number && t.text == m.text;
    });
    if (!seen) told.push_back(m);
  }
  return told;
}

Text serverAnswer(const ServerMessage& message) {
  return codeThenText(Text(kServerAnswer), message);
}

// A state not read and an empty model both give kRecoveryUnknown. Any model other than FULL and
// SIMPLE, such as BULK_LOGGED, is quoted inside the other-model sentence.
Text recoveryReason(const DatabaseState& state) {
  const Text model = serverWord(state.recoveryModel);
  if (!state.read || model.empty()) return Text(kRecoveryUnknown);
  if (model == u"FULL") return Text(kRecoveryFull);
  if (model == u"SIMPLE") return Text(kRecoverySimple);
  return Text(kRecoveryOtherBefore) + orEmptyMark(model) + Text(kRecoveryOtherAfter);
}

// Trims the value itself, so the raw column may be passed.
bool isEndInUseWait(TextView logReuseWait) {
  const Text wait = serverWord(logReuseWait);
  return wait == u"NOTHING" || wait == u"CHECKPOINT";
}

// Example: atStart with " ACTIVE_TRANSACTION " gives kLargeLead, then kWaitTransaction, then
// ACTIVE_TRANSACTION in brackets. An empty wait shows kEmptyValue in the brackets.
Text heldLogReason(LogStep step, TextView logReuseWait) {
  const Text wait = serverWord(logReuseWait);
  return Text(stepLead(step)) + Text(waitSentence(step, wait)) + bracketed(orEmptyMark(wait));
}

// Always uses the still-large lead, as after a cleanup. Without evidence no brackets are added.
Text endInUseReason(const Text& evidence) {
  Text reason = Text(kStillLargeLead) + Text(kEndInUse);
  if (!evidence.empty()) reason += bracketed(evidence);
  return reason;
}

// Each free-text field goes through orEmptyMark, so a missing login, host, program or begin time
// still leaves a readable sentence. The age is worded by durationText.
Text openTransactionReason(const OpenTransaction& t) {
  if (!t.found) return Text(kNoOpenTransaction);
  return Text(kTransactionSession) + text::decimal(t.sessionId) + Text(kTransactionLogin) +
         orEmptyMark(t.login) + Text(kTransactionHost) + orEmptyMark(t.host) +
         Text(kTransactionProgram) + orEmptyMark(t.program) + Text(kTransactionBegin) +
         orEmptyMark(t.beginTime) + Text(kTransactionAge) + durationText(t.ageSeconds);
}

// An empty or all-blank finish time means no log backup was found.
Text lastLogBackupReason(const Text& finished) {
  const Text when = serverWord(finished);
  if (when.empty()) return Text(kLastLogBackupNever);
  return Text(kLastLogBackupAt) + when;
}

Text chainBrokenReason(const Text& lastLogBackup) {
  // Unlike the other builders, this adds no kEmptyValue mark, so an empty time leaves nothing
  // between the two parts; explainCleanup calls it only with a non-empty one.
  return Text(kChainBrokenBefore) + serverWord(lastLogBackup) + Text(kChainBrokenAfter);
}

// Checks in order: a missing row, then silence (an empty reason), then an invalid-object error on
// a sys. object (the old-server sentence), and last the first failure message.
Text cannotReadReason(const FailedQuery& failure) {
  if (failure.noRow) return Text(kCannotReadNoRow);
  if (failure.messages.empty()) return {};
  const auto old =
      std::find_if(failure.messages.begin(), failure.messages.end(),
                   [](const ServerMessage& m) { return m.number == kInvalidObjectName; });
  // Only the first 208 is looked at, and the "sys." test ignores case.
  if (old != failure.messages.end() && containsNoCase(old->text, u"sys.")) {
    return Text(kCannotReadOldServer);
  }
  const std::vector<ServerMessage> told = failureMessages(failure.messages);
  // If every message was a notice or a 9008, the first raw message is quoted rather than none.
  return codeThenText(Text(kCannotRead), told.empty() ? failure.messages.front() : told.front());
}

// queryFailed false means the query ran but its row did not come. Here the closing kClose follows
// the text, not the code as in codeThenText.
Text unreadableSize(bool queryFailed, const std::vector<ServerMessage>& messages) {
  if (!queryFailed) return Text(kSizeNoRow);
  const std::vector<ServerMessage> told = failureMessages(messages);
  if (told.empty()) return Text(kSizeQueryFailed);
  return Text(kSizeUnreadable) + messageCode(told.front()) + Text(kColon) +
         shownServerText(told.front().text) + Text(kClose);
}

// Negative values show as 0 seconds. Only the two largest units are shown and the rest is
// truncated: 93784 s is 1 day, and 93784 % 86400 = 7384, 7384 / 3600 = 2, giving 1 day 2 hours.
// 3725 s gives 1 hour 2 minutes. Exactly 86400 s still prints "0" hours.
Text durationText(int64_t seconds) {
  constexpr int64_t kMinute = 60;
  constexpr int64_t kHour = 60 * kMinute;
  constexpr int64_t kDay = 24 * kHour;
  seconds = std::max<int64_t>(seconds, 0);
  if (seconds >= kDay) {
    return text::decimal(seconds / kDay) + Text(kDays) + u" " +
           text::decimal(seconds % kDay / kHour) + Text(kHours);
  }
  if (seconds >= kHour) {
    return text::decimal(seconds / kHour) + Text(kHours) + u" " +
           text::decimal(seconds % kHour / kMinute) + Text(kMinutes);
  }
  if (seconds >= kMinute) return text::decimal(seconds / kMinute) + Text(kMinutes);
  return text::decimal(seconds) + Text(kSeconds);
}

}  // namespace reasons
