#pragma once
// The categories of what went wrong and the sentences that say them, whole
// (the list cuts them to its width; see line_fit.h). Texts: reason_texts.h.
#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "workflow/database_operations.h"
#include "workflow/diagnosis.h"

namespace reasons {

// Why a connection failed, from the server's and the driver's messages.
enum class ConnectFailure {
  unknown,              // no message at all: nothing is said
  loginRefused,         // 18456
  databaseUnavailable,  // 4060 (followed by 18456)
  loginTimeout,         // HYT00: no answer within the login timeout
  serverNotFound,       // 08001 / 08S01: nothing there, or refused
  tlsOrDriver,          // IM002 / IM003, a text about TLS, FreeTDS's 20002, or anything else
};

struct ConnectDiagnosis {
  ConnectFailure kind = ConnectFailure::unknown;
  ServerMessage decisive;  // the message that decided it
};

ConnectDiagnosis classifyConnectFailure(const std::vector<ServerMessage>& messages);

// The reason line of a failed connection; empty for `unknown`.
Text connectReason(const ConnectDiagnosis& diagnosis, const Text& serverAddress);
// Decided before connecting. `configPath` empty: the address came from no file.
Text noAddressReason(const Text& configPath);

// "错误 18456", or the SQLSTATE of a driver message without a number.
Text messageCode(const ServerMessage& message);
// The text without the drivers' "[FreeTDS][SQL Server]" prefixes.
Text shownServerText(TextView text);

// The messages that say why a statement failed, each once: not the notices
// of a statement that worked (5701, 5703, 2528, PRINT) nor 9008, which the
// held-log reason tells.
std::vector<ServerMessage> failureMessages(const std::vector<ServerMessage>& messages);
Text serverAnswer(const ServerMessage& message);

// The recovery model read back after a failed cleanup.
Text recoveryReason(const DatabaseState& state);

// Why a log of 50 MB or more is held, from log_reuse_wait_desc.
enum class LogStep { atStart, afterCleanup };
bool isEndInUseWait(TextView logReuseWait);  // NOTHING or CHECKPOINT
Text heldLogReason(LogStep step, TextView logReuseWait);
// `evidence`: "错误 9008", the reuse wait, or empty.
Text endInUseReason(const Text& evidence);
Text openTransactionReason(const OpenTransaction& transaction);
Text lastLogBackupReason(const Text& finished);
Text chainBrokenReason(const Text& lastLogBackup);
// Empty when the server and the driver said nothing about the failure.
Text cannotReadReason(const FailedQuery& failure);

// In place of a report's size: the query failed (with its messages), or its row did not come.
Text unreadableSize(bool queryFailed, const std::vector<ServerMessage>& messages);

// "2 天 3 小时", "3 小时 5 分", "5 分", "42 秒".
Text durationText(int64_t seconds);

// log_reuse_wait_desc and recovery_model_desc without blanks around them.
Text serverWord(TextView value);

}  // namespace reasons
