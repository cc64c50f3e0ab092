#pragma once
// What the operator sees in the list and what the server is sent, written out
// once for the tests of every layer, on Linux and Windows alike. Literals on
// purpose: a test that took them from workflow_texts.h would pass with a typo
// in the product's own text. Header only, and on the standard library only,
// so the stand-in's tests and the Windows build can include it too.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace expected {

using Lines = std::vector<std::u16string>;

inline Lines joined(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The passive node: neither web.config is there and 普通项目 is clear.
inline Lines otherNodeLines() {
  return {u"请在另外一台节点运行", u"每次执行程序都会检测适合的节点执行程序",
          u"所以，有可能每次都不一样，这属于正常现象"};
}

// Each failed connect appends these seven lines.
inline Lines connectFailureBlock() {
  const std::u16string rule(52, u'-');
  return {rule, u"", u"", u" 真是失败，没找到数据库，请联系Tavrel处理！", u"", u"", rule};
}

// The last line of the report after initialisation: a size in MB has a blank
// before its label, a size in GB none.
inline std::u16string logSizeLine(std::u16string_view size) {
  return u" 日志大小: " + std::u16string(size);
}
inline std::u16string gigabyteLogSizeLine(std::u16string_view size) {
  return u"日志大小: " + std::u16string(size);
}

// The report after initialisation; `logLine` is one of the two above.
inline Lines initialReport(std::u16string_view dataName, std::u16string_view dataSize,
                           std::u16string_view logName, std::u16string_view logLine) {
  const std::u16string rule(44, u'-');
  return {rule, u"已找到数据库： " + std::u16string(dataName),
          u"",  u"数据库大小: " + std::u16string(dataSize),
          rule, u"已找到日志：" + std::u16string(logName),
          u"",  std::u16string(logLine)};
}

// A connect that worked: two lines, then the report.
inline Lines initialisedLines(std::u16string_view dataName, std::u16string_view dataSize,
                              std::u16string_view logName, std::u16string_view logLine) {
  return joined({{u"本系列 系统环境初始化成功，请查看日志大小", u"小于50M就不要操作了！"},
                 initialReport(dataName, dataSize, logName, logLine)});
}

// The report below the cleanup's outcome: other labels, and always the blank
// before the log size.
inline Lines afterCleanupReport(std::u16string_view dataName, std::u16string_view dataSize,
                                std::u16string_view logName, std::u16string_view logSize) {
  const std::u16string rule(44, u'-');
  return {rule, u"数据库： " + std::u16string(dataName),
          u"",  u"数据库大小: " + std::u16string(dataSize),
          rule, u"日志：" + std::u16string(logName),
          u"",  logSizeLine(logSize)};
}

// The outcome of a cleanup, above the report.
inline std::u16string cleanupDoneLine() { return u"已执行清理，下面是执行后结果："; }
inline Lines cleanupFailureBlock() {
  const std::u16string rule(51, u'-');
  return {rule,
          u"查询执行失败，原因未知！",
          rule,
          u"大致原因如下：",
          u"多次执行，数据库日志已经小于50M",
          u"某些项目只能清理到2G左右，不能再清理",
          u"大部分项目可以清理到11M",
          u"数据量大的可能不同"};
}

// Told below the report of 系统初始化 when the log is 50 MB or more and the
// server holds nothing back (log_reuse_wait_desc NOTHING, the stand-in's own).
inline std::u16string largeLogNothingReason() {
  return u"日志较大的原因：日志曾被撑大，现在没有什么占着它，可以清理（NOTHING）";
}

// Told after a failed cleanup when the recovery model can't be read back.
inline std::u16string recoveryUnknownReason() {
  return u"警告：读不到恢复模式，数据库可能仍是简单恢复模式（SIMPLE）；请联系Tavrel检查";
}

// The cleanup batch, sent in one piece; ASCII, so one literal serves the
// stand-in's tests (bytes) and the tool's (UTF-16).
inline constexpr std::string_view kCleanupBatch =
    "USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    "MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    "TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH "
    "NO_WAIT;ALTER DATABASE MarovelDB SET RECOVERY FULL;";
inline std::u16string cleanupBatchUtf16() {
  return std::u16string(kCleanupBatch.begin(), kCleanupBatch.end());
}

}  // namespace expected
