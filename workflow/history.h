#pragma once
// The history for the support line: every press of a button leaves one record,
// one UTF-8 JSON line in history.log, so that support can read afterwards what
// the tool did on a node, when, against which server and what the server said.
// The file stays under 1 MB with one older file beside it (history.log.1).
// Writing it never throws and never shows anything to the operator: a history
// that can't be written answers 0 and changes nothing else.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "workflow/database_operations.h"

// What one press did. There is no field for the password or the connection
// string, and the writer also blanks any password a text may carry.
struct HistoryRecord {
  Text action;       // the button: "系统初始化" or "立即清理日志"
  Text server;       // the server address used, as web.config gave it
  Text sizesBefore;  // "data=5120MB log=6144MB"; empty when unknown
  Text sizesAfter;
  Text outcome;  // "connected", "connect-failed", "other-node", "cleanup-started", ...
  std::vector<ServerMessage> messages;
  Text logReuseWait;   // log_reuse_wait_desc as the server gave it; empty when not read
  Text recoveryAfter;  // recovery_model_desc as the server gave it; empty when not read
  int64_t elapsedMs = 0;
};

// A wall-clock time in the node's zone and its distance from UTC.
struct LocalTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int32_t utcOffsetMinutes = 0;  // east of UTC is positive: +480 in China
};

// One line of the file: the record with its time and node.
struct HistoryEntry {
  Text time;  // ISO 8601 with the offset, "2026-12-16T21:45:03+08:00"
  Text node;
  HistoryRecord record;
};

namespace history {

inline constexpr std::u16string_view kInitialiseAction = u"系统初始化";
inline constexpr std::u16string_view kCleanupAction = u"立即清理日志";
// Written before the cleanup batch is sent; the cleanup's final record follows.
inline constexpr std::u16string_view kCleanupStarted = u"cleanup-started";
// Written once 系统初始化 has told the operator that a cleanup started and
// never ended: the matter is closed.
inline constexpr std::u16string_view kCleanupInterrupted = u"cleanup-interrupted";
// history.log never passes this many bytes; the line that would is written to
// a fresh file after the old one became history.log.1.
inline constexpr int64_t kFileLimit = int64_t{1024} * 1024;

// Reads one variable of an environment; nullopt when it is not set.
using Environment = std::function<std::optional<Text>(const char* name)>;
using Clock = std::function<LocalTime()>;

// The platform's parts (history_platform_posix.cpp, history_platform_win32.cpp).
// The folder of history.log as the environment names it (Linux:
// $XDG_STATE_HOME/kestrun-log-tool, else ~/.local/state/kestrun-log-tool;
// Windows: %LOCALAPPDATA%\kestrun-log-tool); empty when it names none.
Text folderFrom(const Environment& environment);
Environment processEnvironment();
LocalTime localNow();
Text nodeName();  // gethostname / GetComputerNameW; empty when unknown

// "2026-12-16T21:45:03+08:00".
Text isoTime(const LocalTime& time);
// The entry as one JSON line without its line end, keys in a fixed order, every
// text without passwords (withoutPasswords).
std::string lineOf(const HistoryEntry& entry);
// Reads a line as lineOf writes it (keys it does not know are passed over);
// false for anything else, such as a line cut short.
bool readLine(std::string_view line, HistoryEntry& entry);
// The text with the value of every "pwd=" and "password=" (any case, blanks
// before the "=" allowed, as a driver may echo a connection string) replaced
// by "***": up to the next ";", or the whole {braced} or quoted value.
Text withoutPasswords(TextView text);

}  // namespace history

class HistoryWriter {
 public:
  // The platform's: the folder from the process's environment, the system's
  // clock and the node's name.
  HistoryWriter();
  HistoryWriter(Text folder, history::Clock clock, Text node);

  // Appends the record stamped with the time and the node, creating the folder
  // when missing (mode 700 on Linux), first turning history.log into
  // history.log.1 when the line would take it past kFileLimit. 1 when the line
  // was written; 0 when not, and then the files are as they were.
  int32_t append(const HistoryRecord& record) const;

  const Text& folder() const { return folder_; }

 private:
  Text folder_;
  history::Clock clock_;
  Text node_;
};

// Did the last cleanup start and never end? True when the last record of
// 立即清理日志 is cleanup-started, read from history.log, or from
// history.log.1 when history.log holds no cleanup record.
bool lastCleanupInterrupted(const Text& folder);
