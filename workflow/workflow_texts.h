#pragma once
// Every text the workflow sends to the database or shows to the operator.
#include <cstddef>
#include <string_view>

namespace workflow_texts {

// Configuration files on the cluster disks, tried in this order.
inline constexpr std::u16string_view kConfigPathT = u"T:\\halvo.quenby.go\\web.config";
inline constexpr std::u16string_view kConfigPathU = u"U:\\admin.quenby.go\\web.config";
// The local server of a plain installation ("普通项目").
inline constexpr std::u16string_view kLocalServer = u"127.0.0.1";
// The passive node sees neither file.
inline constexpr std::u16string_view kOtherNode1 = u"请在另外一台节点运行";
inline constexpr std::u16string_view kOtherNode2 = u"每次执行程序都会检测适合的节点执行程序";
inline constexpr std::u16string_view kOtherNode3 = u"所以，有可能每次都不一样，这属于正常现象";
// Login settings; the password is a setting of the installation.
inline constexpr std::u16string_view kDatabaseName = u"Maroveldb";
inline constexpr std::u16string_view kLoginName = u"sa";
// One row per database file: the data file first, then the log file.
inline constexpr std::u16string_view kReportQuery = u"select * from [Maroveldb].[dbo].[sysfiles]";
// Connected.
inline constexpr std::u16string_view kConnectedLine1 = u"本系列 系统环境初始化成功，请查看日志大小";
inline constexpr std::u16string_view kConnectedLine2 = u"小于50M就不要操作了！";
// Inside the 52-hyphen failure block.
inline constexpr std::u16string_view kConnectFailed =
    u" 真是失败，没找到数据库，请联系Tavrel处理！";
// Labels of reportSizes (after initialisation) and reportSizesAfterCleanup.
inline constexpr std::u16string_view kDataFoundLabel = u"已找到数据库： ";
inline constexpr std::u16string_view kDataAfterLabel = u"数据库： ";
inline constexpr std::u16string_view kDataSizeLabel = u"数据库大小: ";
inline constexpr std::u16string_view kLogFoundLabel = u"已找到日志：";
inline constexpr std::u16string_view kLogAfterLabel = u"日志：";
inline constexpr std::u16string_view kLogSizeLabel = u" 日志大小: ";
// reportSizes only: the GB form of the log size has no leading blank.
inline constexpr std::u16string_view kLogSizeGigabyteLabel = u"日志大小: ";
inline constexpr std::u16string_view kMegabyteUnit = u"MB";
inline constexpr std::u16string_view kGigabyteUnit = u"GB";
// Simple recovery, shrink the log, full recovery again: sent in one piece.
inline constexpr std::u16string_view kCleanupBatch =
    u"USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    u"MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    u"TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH NO_WAIT;ALTER "
    u"DATABASE MarovelDB SET RECOVERY FULL;";
// Sent once after a failed batch, which may have stopped between its switch to
// SIMPLE and its switch back.
inline constexpr std::u16string_view kRestoreFullRecovery =
    u"ALTER DATABASE MarovelDB SET RECOVERY FULL;";
// Why a log is held, asked only after a failed step or of a log of 50 MB or
// more (see diagnosis.h): the recovery model and the reuse wait; the oldest
// open transaction in the database; the end of its last log backup (NULL:
// never). SQL Server 2005 and later; 2000 answers 208 to the first two.
inline constexpr std::u16string_view kStateQuery =
    u"select recovery_model_desc, log_reuse_wait_desc from sys.databases where name = "
    u"N'Maroveldb'";
inline constexpr std::u16string_view kOpenTransactionQuery =
    u"select top 1 s.session_id, s.login_name, s.host_name, s.program_name, "
    u"convert(nvarchar(19), t.database_transaction_begin_time, 120) as begin_time, "
    u"datediff(second, t.database_transaction_begin_time, getdate()) as age_seconds from "
    u"sys.dm_tran_database_transactions t join sys.dm_tran_session_transactions st on "
    u"st.transaction_id = t.transaction_id join sys.dm_exec_sessions s on s.session_id = "
    u"st.session_id where t.database_id = db_id(N'Maroveldb') and "
    u"t.database_transaction_begin_time is not null order by t.database_transaction_begin_time";
inline constexpr std::u16string_view kLastLogBackupQuery =
    u"select convert(nvarchar(19), max(backup_finish_date), 120) as last_log_backup from "
    u"msdb.dbo.backupset where database_name = N'Maroveldb' and type = 'L'";
inline constexpr std::u16string_view kCleanupDone = u"已执行清理，下面是执行后结果：";
// Inside the 51-hyphen failure block, followed by the likely reasons.
inline constexpr std::u16string_view kCleanupFailed = u"查询执行失败，原因未知！";
inline constexpr std::u16string_view kCleanupReasons = u"大致原因如下：";
inline constexpr std::u16string_view kCleanupReason1 = u"多次执行，数据库日志已经小于50M";
inline constexpr std::u16string_view kCleanupReason2 = u"某些项目只能清理到2G左右，不能再清理";
inline constexpr std::u16string_view kCleanupReason3 = u"大部分项目可以清理到11M";
inline constexpr std::u16string_view kCleanupReason4 = u"数据量大的可能不同";

// Markers that cut the server address out of web.config.
inline constexpr std::u16string_view kEntryStart = u"<add key=\"DbServerIp\"";
inline constexpr std::u16string_view kEntryEnd = u"/>";
inline constexpr std::u16string_view kValueStart = u"value=\"";
inline constexpr std::u16string_view kValueEnd = u"\"";

// Hyphen lines: around the size report, the cleanup failure and the connection failure.
inline constexpr std::size_t kReportRuleLength = 44;
inline constexpr std::size_t kCleanupRuleLength = 51;
inline constexpr std::size_t kConnectRuleLength = 52;

}  // namespace workflow_texts
