/*
 * Turns what the server sent into the pieces a check's result line is built from: UTF-8 copies,
 * quoted words, numbers and lists of message numbers. A message is named by its number, or by its
 * SQLSTATE when that number is 0. failureText prefers the messages reasons::failureMessages picks
 * over the first one received.
 */
#include "db_check/seen_text.h"

#include "workflow/reasons.h"

namespace dbcheck {

std::string u8(const Text& t) { return text::toUtf8(t); }

std::string quoted(const Text& t) {
  // Appended piece by piece: gcc 12 warns falsely (-Wrestrict) about "'" + string.
  std::string s = "'";
  s += u8(t);
  s += '\'';
  return s;
}

std::string number(int64_t n) { return std::to_string(n); }

std::string messageText(const ServerMessage& m) {
  // A number of 0 stands for none, so the SQLSTATE names the message; messageNumbers makes the
  // same choice, so both texts name a message alike.
  const std::string code = m.number != 0 ? number(m.number) : u8(m.sqlState);
  return code + " " + u8(reasons::shownServerText(m.text));
}

std::string messageNumbers(const std::vector<ServerMessage>& messages) {
  if (messages.empty()) return "none";
  std::string list;
  for (const ServerMessage& m : messages) {
    if (!list.empty()) list += ", ";
    list += m.number != 0 ? number(m.number) : u8(m.sqlState);
  }
  return list;
}

std::string failureText(const std::vector<ServerMessage>& messages) {
  const std::vector<ServerMessage> failures = reasons::failureMessages(messages);
  if (!failures.empty()) return messageText(failures.front());
  // With no failure picked, the first message still says something; with no message at all the
  // line reads "no message".
  return messages.empty() ? "no message" : messageText(messages.front());
}

bool hasNumber(const std::vector<ServerMessage>& messages, int32_t wanted) {
  for (const ServerMessage& m : messages) {
    // A message carrying only a SQLSTATE has number 0, so it matches only when 0 is wanted.
    if (m.number == wanted) return true;
  }
  return false;
}

}  // namespace dbcheck
