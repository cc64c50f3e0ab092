#pragma once
// The lines that say why a login, a statement or a shrink did not do what was
// hoped. They are only ever added after the lines of the step; a text made of
// several pieces is written piece by piece here, in the order it is shown.
#include <string_view>

namespace reason_texts {

// A server's or driver's number, as in "（错误 18456）".
inline constexpr std::u16string_view kErrorNumber = u"错误 ";
inline constexpr std::u16string_view kOpen = u"（";
inline constexpr std::u16string_view kClose = u"）";
inline constexpr std::u16string_view kColon = u"：";
// Put at the end of a line the list cut short; the history keeps it whole.
inline constexpr std::u16string_view kEllipsis = u"…";

// After the failure block of 系统初始化, one reason by category.
// Decided before connecting: then the tool does not try to connect.
inline constexpr std::u16string_view kNoAddressBefore = u"原因：";
inline constexpr std::u16string_view kNoAddressInFile =
    u" 里读不到数据库服务器地址（DbServerIp），没有连接；请检查这个文件";
inline constexpr std::u16string_view kNoAddress = u"原因：没有数据库服务器地址，没有连接";
inline constexpr std::u16string_view kNoPassword = u"原因：没有设置数据库登录密码，没有连接";
// Followed by the shell's hint (where the password is set on this platform).
inline constexpr std::u16string_view kPasswordHintLead = u"设置方法：";
// Decided from the server's and the driver's messages.
inline constexpr std::u16string_view kLoginRefused =
    u"原因：服务器拒绝了 sa 登录，多半是密码不对（错误 18456）；请检查密码设置";
inline constexpr std::u16string_view kDatabaseUnavailable =
    u"原因：服务器上没有 Maroveldb 数据库，或 sa 无权打开它（错误 4060）";
inline constexpr std::u16string_view kLoginTimeoutBefore = u"原因：服务器 ";
inline constexpr std::u16string_view kLoginTimeoutAfter =
    u" 在登录超时内没有应答（HYT00）；请检查服务器是否开着、网络是否通";
inline constexpr std::u16string_view kServerNotFoundBefore = u"原因：找不到服务器 ";
inline constexpr std::u16string_view kServerNotFoundMiddle = u"，或它拒绝了连接（";
inline constexpr std::u16string_view kServerNotFoundAfter =
    u"）；请检查地址，以及 SQL Server 服务是否在运行";
inline constexpr std::u16string_view kDriverOrTls = u"原因：加密连接（TLS）或数据库驱动出错（";

// After a failed cleanup: each message of the statements that failed, then the
// recovery model read back after the restore.
inline constexpr std::u16string_view kServerAnswer = u"服务器答复（";
inline constexpr std::u16string_view kRecoveryFull = u"数据库已是完整恢复模式（FULL）";
inline constexpr std::u16string_view kRecoverySimple =
    u"警告：数据库仍是简单恢复模式（SIMPLE），日志备份会失败；请再点一次“立即清理日志”，"
    u"仍不行请联系Tavrel";
inline constexpr std::u16string_view kRecoveryOtherBefore = u"警告：数据库现在是 ";
inline constexpr std::u16string_view kRecoveryOtherAfter =
    u" 恢复模式，不是完整恢复模式（FULL）；请联系Tavrel检查";
inline constexpr std::u16string_view kRecoveryUnknown =
    u"警告：读不到恢复模式，数据库可能仍是简单恢复模式（SIMPLE）；请联系Tavrel检查";

// At 系统初始化, when the last cleanup started and never ended (the process
// was ended in the middle); the recovery model read now follows.
inline constexpr std::u16string_view kCleanupInterrupted =
    u"上次的“立即清理日志”没有正常结束（程序在清理中途被关掉）";

// Why a log of 50 MB or more is held: after a cleanup, and at 系统初始化.
// Each is followed by a sentence and the server's word for it in brackets.
inline constexpr std::u16string_view kStillLargeLead = u"日志没能缩小：";
inline constexpr std::u16string_view kLargeLead = u"日志较大的原因：";
// After a cleanup, when nothing else holds the log or the shrink said so (9008).
inline constexpr std::u16string_view kEndInUse =
    u"日志文件末尾的部分还在使用中，请过几分钟再点一次“立即清理日志”";
// Per log_reuse_wait_desc. NOTHING, CHECKPOINT and LOG_BACKUP read differently
// at 系统初始化 (the log can be cleaned) and after a cleanup.
inline constexpr std::u16string_view kWaitNothingAtStart =
    u"日志曾被撑大，现在没有什么占着它，可以清理";
inline constexpr std::u16string_view kWaitCheckpointAtStart = u"日志在等检查点，可以清理";
inline constexpr std::u16string_view kWaitLogBackupAtStart =
    u"日志要等日志备份后才能重用，一直没有备份就一直变大；可以清理";
inline constexpr std::u16string_view kWaitLogBackupAfter =
    u"日志在等日志备份，清理没能切换到简单恢复模式；请再清理一次";
inline constexpr std::u16string_view kWaitBackupOrRestore =
    u"数据库正在备份或还原，请等它结束后再清理";
inline constexpr std::u16string_view kWaitTransaction =
    u"有一个事务一直没有结束，占着日志；请让它结束（提交，或关掉那个程序）后再清理";
inline constexpr std::u16string_view kWaitMirroring =
    u"数据库镜像还没把日志送到镜像服务器，请检查镜像";
inline constexpr std::u16string_view kWaitReplication =
    u"复制或变更数据捕获还没读完日志，请检查复制的日志读取器代理";
inline constexpr std::u16string_view kWaitSnapshot = u"正在创建数据库快照，请等它结束后再清理";
inline constexpr std::u16string_view kWaitLogScan = u"日志正在被扫描，请过几分钟再清理";
inline constexpr std::u16string_view kWaitReplica =
    u"可用性组的辅助副本还没收到或重做这些日志，请检查可用性组";
inline constexpr std::u16string_view kWaitOldestPage =
    u"间接检查点在等最旧的页写入磁盘，请过几分钟再清理";
inline constexpr std::u16string_view kWaitTransient = u"有暂时的原因占着日志，请过几分钟再清理";
inline constexpr std::u16string_view kWaitXtpCheckpoint = u"内存优化表在等检查点，请过几分钟再清理";
inline constexpr std::u16string_view kWaitOther = u"服务器说日志在等别的事，请联系Tavrel";

// The oldest open transaction (ACTIVE_TRANSACTION), piece by piece.
inline constexpr std::u16string_view kTransactionSession = u"最早未结束的事务：会话 ";
inline constexpr std::u16string_view kTransactionLogin = u"，登录 ";
inline constexpr std::u16string_view kTransactionHost = u"，计算机 ";
inline constexpr std::u16string_view kTransactionProgram = u"，程序 ";
inline constexpr std::u16string_view kTransactionBegin = u"，开始于 ";
inline constexpr std::u16string_view kTransactionAge = u"，已持续 ";
inline constexpr std::u16string_view kEmptyValue = u"（无）";
inline constexpr std::u16string_view kDays = u" 天";
inline constexpr std::u16string_view kHours = u" 小时";
inline constexpr std::u16string_view kMinutes = u" 分";
inline constexpr std::u16string_view kSeconds = u" 秒";
inline constexpr std::u16string_view kNoOpenTransaction =
    u"现在查不到未结束的事务，它可能刚刚结束；请再清理一次";

// At 系统初始化, full recovery waiting for a log backup: the last one.
inline constexpr std::u16string_view kLastLogBackupNever = u"上次日志备份：从未做过";
inline constexpr std::u16string_view kLastLogBackupAt = u"上次日志备份：";
// After a completed cleanup of a database that had log backups.
inline constexpr std::u16string_view kChainBrokenBefore =
    u"日志备份链已断开（这个数据库做过日志备份，上次在 ";
inline constexpr std::u16string_view kChainBrokenAfter = u"）：请尽快做一次完整备份";

// A query that asks why failed: said once per press.
inline constexpr std::u16string_view kCannotReadOldServer =
    u"读不到原因：这台服务器没有 sys.databases（SQL Server 2000 或更早的版本）";
inline constexpr std::u16string_view kCannotRead = u"读不到原因（";
inline constexpr std::u16string_view kCannotReadNoRow = u"读不到原因：服务器没有答复这一项";

// A size of the report that could not be read, after its label.
inline constexpr std::u16string_view kSizeUnreadable = u"读不到（";
inline constexpr std::u16string_view kSizeQueryFailed = u"读不到（查询失败）";
inline constexpr std::u16string_view kSizeNoRow = u"读不到（服务器没有返回这个文件）";

}  // namespace reason_texts
