#pragma once
// Pieces of what a check saw, as its result line writes them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"
#include "workflow/database_operations.h"

namespace dbcheck {

std::string u8(const Text& t);
std::string quoted(const Text& t);  // 'text'
std::string number(int64_t n);

// "208 Invalid object name 'x'." without the drivers' prefixes; the SQLSTATE when the
// message has no number.
std::string messageText(const ServerMessage& m);
// "5701, 2528", or "none".
std::string messageNumbers(const std::vector<ServerMessage>& messages);
// The first message that says why a statement failed (not a notice such as 5701 or
// 2528) as messageText, else the first message, else "no message".
std::string failureText(const std::vector<ServerMessage>& messages);
bool hasNumber(const std::vector<ServerMessage>& messages, int32_t wanted);

}  // namespace dbcheck
