#pragma once
// The table of reasons end to end, shared by the Linux window's test
// (tests/e2e/reason_table_test.cpp) and the Win32 window's under Wine
// (tests/windows/reason_table_test.cpp): per row, the stand-in's scenario or
// the setting that fails, and the reasons the list shows after the step's own
// lines, at 系统初始化 and after the cleanup that follows it. The reasons are
// whole here, as the tool tells them; each test cuts them to its list's width.
// Literals on purpose, as in expected_lines.h: a changed text fails the test.
// Header only, on the standard library only, for both builds.
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/expected_lines.h"

namespace reason_rows {

using expected::Lines;

// Marks in a reason, filled in by fill(): the stand-in's address; the begin
// time of the scenario's open transaction; and, as a whole reason, the lines
// that say where this platform sets the password.
inline constexpr std::u16string_view kAddressMark = u"{address}";
inline constexpr std::u16string_view kBeginMark = u"{begin}";
inline constexpr std::u16string_view kPasswordHintMark = u"{password hint}";

// Where the password is set, as each build says it. The Linux test sets
// XDG_CONFIG_HOME to kLinuxConfigHome, so the folder is known.
inline constexpr const char* kLinuxConfigHome = "/home/operator/.config";
inline Lines linuxPasswordHint() {
  return {
      u"设置方法：把密码写进 /home/operator/.config/kestrun-log-tool/database-password"
      u"（只许本人读写：chmod 600）",
      u"或者设置环境变量 KESTRUN_DATABASE_PASSWORD"};
}
inline Lines windowsPasswordHint() {
  return {u"设置方法：用运行本工具的账户执行 cmdkey /generic:kestrun-log-tool /user:sa /pass"};
}

// How a row fails, besides its scenario.
enum class Setup {
  none,            // web.config on T: names the stand-in, the password is right
  noAddressEntry,  // T:'s web.config has no DbServerIp entry
  emptyAddress,    // T:'s web.config has DbServerIp with an empty value
  noPassword,      // no password configured
  wrongPassword,   // a password the server refuses
  closedPort,      // web.config names kClosedAddress, where nothing listens
  noDriver,        // the ODBC driver manager knows no driver "SQL Server"
};

// The driver manager reads where its drivers are once per process, so the
// rows without a driver run in a process of their own, started with
// ODBCSYSINI naming a folder without odbcinst.ini and this variable set.
inline constexpr const char* kNoDriverVariable = "KLT_E2E_NO_ODBC_DRIVER";

// Nothing ever listens here: the stand-ins of the tests take 127.a.b.c with
// a, b and c in 1..254, the loopback tests 127.0.0.1.
inline constexpr std::u16string_view kClosedAddress = u"127.0.0.2";

struct Row {
  const char* name;
  std::string scenario{};  // the stand-in's whole scenario; empty: no stand-in is started
  Setup setup = Setup::none;
  // The reasons after 系统初始化's lines: its failure block when the
  // connection failed (`connected` false), else its ten lines and the report.
  bool connected = true;
  Lines atStart{};
  // A cleanup follows a connected 系统初始化: the log size after it and the
  // reasons after its nine lines.
  std::u16string logAfterCleanup{};
  Lines afterCleanup{};
  int transactionAgeSeconds = 0;  // the age of the open transaction ({begin})
};

// Test names for GoogleTest.
inline void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The standard database: data 1280 pages (10MB), a log of 131072 pages (1GB)
// of which 1408 are active, so a cleanup that truncates it leaves 11MB and
// one that can't (something holds the log) leaves its 130000 used pages.
inline std::string standardScenario(const std::string& extra = "") {
  return "database Maroveldb recovery FULL\n"
         "file MarovelDB data size 1280 used 1000\n"
         "file MarovelDB_log log size 131072 used 130000 active 1408\n" +
         extra;
}

// A reuse wait that holds the log whatever the step: the same sentence at
// 系统初始化 and after the cleanup, which leaves the log at its used pages.
inline Row holdingWait(const char* name, const std::string& wait, std::u16string_view sentence) {
  const std::u16string word(wait.begin(), wait.end());
  return {.name = name,
          .scenario = standardScenario("reuse-wait " + wait + "\n"),
          .atStart = {u"日志较大的原因：" + std::u16string(sentence) + u"（" + word + u"）"},
          .logAfterCleanup = u"1015MB",
          .afterCleanup = {u"日志没能缩小：" + std::u16string(sentence) + u"（" + word + u"）"}};
}

// clang-format off
inline std::vector<Row> rows() {
  return {
      // Each log_reuse_wait_desc the stand-in knows. NOTHING, CHECKPOINT and
      // LOG_BACKUP let the switch to SIMPLE truncate the log: the cleanup
      // leaves 11MB and nothing to explain.
      {.name = "WaitNothing", .scenario = standardScenario("reuse-wait NOTHING\n"),
       .atStart = {u"日志较大的原因：日志曾被撑大，现在没有什么占着它，可以清理（NOTHING）"},
       .logAfterCleanup = u"11MB"},
      {.name = "WaitCheckpoint", .scenario = standardScenario("reuse-wait CHECKPOINT\n"),
       .atStart = {u"日志较大的原因：日志在等检查点，可以清理（CHECKPOINT）"},
       .logAfterCleanup = u"11MB"},
      {.name = "WaitLogBackupNeverBackedUp", .scenario = standardScenario("reuse-wait LOG_BACKUP\n"),
       .atStart = {u"日志较大的原因：日志要等日志备份后才能重用，一直没有备份就一直变大；可以清理"
                   u"（LOG_BACKUP）",
                   u"上次日志备份：从未做过"},
       .logAfterCleanup = u"11MB"},
      // Full recovery with log backups: when the last one ended, and after a
      // cleanup the chain it broke.
      {.name = "WaitLogBackupAfterLogBackups",
       .scenario = standardScenario("reuse-wait LOG_BACKUP\nlog-backup \"2026-03-01 02:00:00\"\n"),
       .atStart = {u"日志较大的原因：日志要等日志备份后才能重用，一直没有备份就一直变大；可以清理"
                   u"（LOG_BACKUP）",
                   u"上次日志备份：2026-03-01 02:00:00"},
       .logAfterCleanup = u"11MB",
       .afterCleanup = {u"日志备份链已断开（这个数据库做过日志备份，上次在 2026-03-01 02:00:00）："
                        u"请尽快做一次完整备份"}},
      holdingWait("WaitActiveBackupOrRestore", "ACTIVE_BACKUP_OR_RESTORE",
                  u"数据库正在备份或还原，请等它结束后再清理"),
      // The scenario's transaction: who holds it, since when, for how long.
      {.name = "WaitActiveTransaction",
       .scenario = standardScenario("open-transaction session 57 login sa host \"WEB01\" "
                                    "program \"w3wp.exe\" age 7384\n"),
       .atStart = {u"日志较大的原因：有一个事务一直没有结束，占着日志；请让它结束（提交，或关掉那个"
                   u"程序）后再清理（ACTIVE_TRANSACTION）",
                   u"最早未结束的事务：会话 57，登录 sa，计算机 WEB01，程序 w3wp.exe，开始于 "
                   u"{begin}，已持续 2 小时 3 分"},
       .logAfterCleanup = u"1015MB",
       .afterCleanup = {u"日志没能缩小：有一个事务一直没有结束，占着日志；请让它结束（提交，或关掉"
                        u"那个程序）后再清理（ACTIVE_TRANSACTION）",
                        u"最早未结束的事务：会话 57，登录 sa，计算机 WEB01，程序 w3wp.exe，开始于 "
                        u"{begin}，已持续 2 小时 3 分"},
       .transactionAgeSeconds = 7384},
      // The server says ACTIVE_TRANSACTION but names no transaction.
      {.name = "WaitActiveTransactionNoneOpen",
       .scenario = standardScenario("reuse-wait ACTIVE_TRANSACTION\n"),
       .atStart = {u"日志较大的原因：有一个事务一直没有结束，占着日志；请让它结束（提交，或关掉那个"
                   u"程序）后再清理（ACTIVE_TRANSACTION）",
                   u"现在查不到未结束的事务，它可能刚刚结束；请再清理一次"},
       .logAfterCleanup = u"1015MB",
       .afterCleanup = {u"日志没能缩小：有一个事务一直没有结束，占着日志；请让它结束（提交，或关掉"
                        u"那个程序）后再清理（ACTIVE_TRANSACTION）",
                        u"现在查不到未结束的事务，它可能刚刚结束；请再清理一次"}},
      holdingWait("WaitDatabaseMirroring", "DATABASE_MIRRORING",
                  u"数据库镜像还没把日志送到镜像服务器，请检查镜像"),
      holdingWait("WaitReplication", "REPLICATION",
                  u"复制或变更数据捕获还没读完日志，请检查复制的日志读取器代理"),
      holdingWait("WaitDatabaseSnapshotCreation", "DATABASE_SNAPSHOT_CREATION",
                  u"正在创建数据库快照，请等它结束后再清理"),
      holdingWait("WaitLogScan", "LOG_SCAN", u"日志正在被扫描，请过几分钟再清理"),
      holdingWait("WaitAvailabilityReplica", "AVAILABILITY_REPLICA",
                  u"可用性组的辅助副本还没收到或重做这些日志，请检查可用性组"),
      holdingWait("WaitOldestPage", "OLDEST_PAGE",
                  u"间接检查点在等最旧的页写入磁盘，请过几分钟再清理"),
      holdingWait("WaitOtherTransient", "OTHER_TRANSIENT", u"有暂时的原因占着日志，请过几分钟再清理"),
      holdingWait("WaitXtpCheckpoint", "XTP_CHECKPOINT", u"内存优化表在等检查点，请过几分钟再清理"),

      // The shrink answers 9008 and the file keeps its size.
      {.name = "LogEndInUse", .scenario = standardScenario("log-end-in-use\n"),
       .atStart = {u"日志较大的原因：日志曾被撑大，现在没有什么占着它，可以清理（NOTHING）"},
       .logAfterCleanup = u"1GB",
       .afterCleanup = {u"日志没能缩小：日志文件末尾的部分还在使用中，请过几分钟再点一次"
                        u"“立即清理日志”（错误 9008）"}},
      // SQL Server 2000: no sys.databases, so no reason can be read; the
      // cleanup truncates the log and leaves nothing to explain.
      {.name = "OldServer", .scenario = "old-server\n" + standardScenario(),
       .atStart = {u"读不到原因：这台服务器没有 sys.databases（SQL Server 2000 或更早的版本）"},
       .logAfterCleanup = u"11MB"},
      // The same with the end of the log in use: the shrink's own word, then
      // why no more can be said.
      {.name = "OldServerLogEndInUse", .scenario = "old-server\n" + standardScenario("log-end-in-use\n"),
       .atStart = {u"读不到原因：这台服务器没有 sys.databases（SQL Server 2000 或更早的版本）"},
       .logAfterCleanup = u"1GB",
       .afterCleanup = {u"日志没能缩小：日志文件末尾的部分还在使用中，请过几分钟再点一次"
                        u"“立即清理日志”（错误 9008）",
                        u"读不到原因：这台服务器没有 sys.databases（SQL Server 2000 或更早的版本）"}},

      // Each kind of failed connection: the seven-line block, then one reason.
      {.name = "NoDbServerIpEntry", .scenario = standardScenario(), .setup = Setup::noAddressEntry,
       .connected = false,
       .atStart = {u"原因：T:\\halvo.quenby.go\\web.config 里读不到数据库服务器地址（DbServerIp），"
                   u"没有连接；请检查这个文件"}},
      {.name = "EmptyDbServerIp", .scenario = standardScenario(), .setup = Setup::emptyAddress,
       .connected = false,
       .atStart = {u"原因：T:\\halvo.quenby.go\\web.config 里读不到数据库服务器地址（DbServerIp），"
                   u"没有连接；请检查这个文件"}},
      {.name = "NoPassword", .scenario = standardScenario(), .setup = Setup::noPassword,
       .connected = false,
       .atStart = {u"原因：没有设置数据库登录密码，没有连接", u"{password hint}"}},
      {.name = "WrongPassword", .scenario = standardScenario(), .setup = Setup::wrongPassword,
       .connected = false,
       .atStart = {u"原因：服务器拒绝了 sa 登录，多半是密码不对（错误 18456）；请检查密码设置"}},
      // The server has no Maroveldb.
      {.name = "DatabaseMissing",
       .scenario = "database Parkingdb recovery FULL\nfile Parkingdb data size 1280\n"
                   "file Parkingdb_log log size 131072\n",
       .connected = false,
       .atStart = {u"原因：服务器上没有 Maroveldb 数据库，或 sa 无权打开它（错误 4060）"}},
      // Accepts the connection and never answers: the login timeout ends it.
      {.name = "NoAnswerWithinTheLoginTimeout", .scenario = standardScenario("fault no-answer\n"),
       .connected = false,
       .atStart = {u"原因：服务器 {address} 在登录超时内没有应答（HYT00）；请检查服务器是否开着、"
                   u"网络是否通"}},
      {.name = "NothingListens", .setup = Setup::closedPort, .connected = false,
       .atStart = {u"原因：找不到服务器 127.0.0.2，或它拒绝了连接（错误 20009）；请检查地址，以及 "
                   u"SQL Server 服务是否在运行"}},
      // The server asks for TLS and refuses the client's hello: the driver
      // names no TLS, only a connection that failed after the connect.
      {.name = "TlsHandshakeRefused", .scenario = standardScenario("fault tls-handshake-failure\n"),
       .connected = false,
       .atStart = {u"原因：加密连接（TLS）或数据库驱动出错（错误 20002）：Adaptive Server connection "
                   u"failed"}},
      {.name = "DriverMissing", .scenario = standardScenario(), .setup = Setup::noDriver,
       .connected = false,
       .atStart = {u"原因：加密连接（TLS）或数据库驱动出错（01000）：Can't open lib 'sql server' : "
                   u"file not found"}},
  };
}
// clang-format on

// The rows this process can run: those without a driver when kNoDriverVariable
// is set, else all the others.
inline std::vector<Row> rowsForThisProcess() {
  const char* noDriver = std::getenv(kNoDriverVariable);
  const bool withoutDriver = noDriver != nullptr && *noDriver != '\0';
  std::vector<Row> out;
  for (Row& row : rows()) {
    if ((row.setup == Setup::noDriver) == withoutDriver) out.push_back(std::move(row));
  }
  return out;
}

// A local time as the stand-in writes a begin time: yyyy-mm-dd hh:mi:ss.
inline std::u16string timeText(const std::tm& local) {
  char buffer[32] = {};
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return {buffer, buffer + n};
}

// The reasons with their marks filled in: `hint` in place of the password
// hint mark, `address` and `begin` in place of theirs.
inline Lines fill(const Lines& reasons, std::u16string_view address, std::u16string_view begin,
                  const Lines& hint) {
  Lines out;
  for (const std::u16string& reason : reasons) {
    if (reason == kPasswordHintMark) {
      out.insert(out.end(), hint.begin(), hint.end());
      continue;
    }
    std::u16string line = reason;
    for (const auto& [mark, value] :
         {std::pair{kAddressMark, address}, std::pair{kBeginMark, begin}}) {
      const std::size_t at = line.find(mark);
      if (at != std::u16string::npos) line.replace(at, mark.size(), value);
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace reason_rows
