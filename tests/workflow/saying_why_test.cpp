// Saying why: the reason lines added after a step's own lines, from the
// settings, the server's messages and the diagnostic queries; when the queries
// are sent; how reasons are cut to the list and brought into view; and what
// the step keeps whole for the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "workflow/log_cleanup_workflow.h"
#include "workflow/reasons.h"
#include "workflow_fakes.h"

namespace workflow_test {
namespace {

// Horizontal rules of 44, 51 and 52 dashes. The expected blocks below use them to frame their
// lines, so a wrong length fails the whole comparison of the window's lines.
const Text kRule44(44, u'-');
const Text kRule51(51, u'-');
const Text kRule52(52, u'-');
// The web.config path that initialiseSystem reads the server address from. MissingSetting puts a
// file without that entry here.
const Text kPathT = u"T:\\halvo.quenby.go\\web.config";

// The cleanup batch exactly as the workflow sends it. It switches to simple recovery, shrinks the
// log file towards 11 MB and goes back to full recovery. The fake keys its answers by statement
// text, so this must match character for character.
const Text kBatch =
    u"USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY SIMPLE WITH NO_WAIT;ALTER DATABASE "
    u"MarovelDB SET RECOVERY SIMPLE;USE MarovelDB;DBCC SHRINKFILE (N'MarovelDB_log' , 11, "
    u"TRUNCATEONLY) ;USE [MarovelDB];ALTER DATABASE MarovelDB SET RECOVERY FULL WITH NO_WAIT;ALTER "
    u"DATABASE MarovelDB SET RECOVERY FULL;";
// The restore statement sent after a failed batch. FailedCleanup answers it on its own.
const Text kRestore = u"ALTER DATABASE MarovelDB SET RECOVERY FULL;";
// The size report query. NoneForASmallLogAfterACompletedCleanup expects it before and after the
// batch.
const Text kReportQuery = u"select * from [Maroveldb].[dbo].[sysfiles]";
// The first diagnostic query: the recovery model and log_reuse_wait_desc. The other two queries
// are only sent after this one, depending on what it returns.
const Text kStateQuery =
    u"select recovery_model_desc, log_reuse_wait_desc from sys.databases where name = "
    u"N'Maroveldb'";
// Asks for the oldest open transaction in the database with its session, login, host, program,
// start time and age in seconds. Only an ACTIVE_TRANSACTION wait leads to it.
const Text kOpenTransactionQuery =
    u"select top 1 s.session_id, s.login_name, s.host_name, s.program_name, convert(nvarchar(19), "
    u"t.database_transaction_begin_time, 120) as begin_time, datediff(second, "
    u"t.database_transaction_begin_time, getdate()) as age_seconds from "
    u"sys.dm_tran_database_transactions t join sys.dm_tran_session_transactions st on "
    u"st.transaction_id = t.transaction_id join sys.dm_exec_sessions s on s.session_id = "
    u"st.session_id where t.database_id = db_id(N'Maroveldb') and "
    u"t.database_transaction_begin_time is not null order by t.database_transaction_begin_time";
// Asks for the finish time of the newest log backup, type 'L'. An empty value in the answer means
// the log was never backed up.
const Text kLastLogBackupQuery =
    u"select convert(nvarchar(19), max(backup_finish_date), 120) as last_log_backup from "
    u"msdb.dbo.backupset where database_name = N'Maroveldb' and type = 'L'";

// 131072 pages of 8 KB each is 1 GB. This is the fixture's default log size, big enough that the
// diagnostic queries are sent.
constexpr int64_t kOneGigabyte = 131072;  // pages
// The warning given when the recovery model cannot be read after a restore or an interrupted
// cleanup.
const Text kRecoveryUnknown =
    u"警告：读不到恢复模式，数据库可能仍是简单恢复模式（SIMPLE）；请联系Tavrel检查";

// The seven lines a failed connection writes. Any reason lines follow them, so with the fixture's
// one earlier line the reasons start at index 8.
std::vector<Text> connectFailureBlock() {
  return {kRule52, u"", u"", u" 真是失败，没找到数据库，请联系Tavrel处理！", u"", u"", kRule52};
}

// The eight lines that open a failed cleanup. With the eight-line size report after them, the
// reasons of a failed cleanup start at index 16.
std::vector<Text> cleanupFailureBlock() {
  return {kRule51,
          u"查询执行失败，原因未知！",
          kRule51,
          u"大致原因如下：",
          u"多次执行，数据库日志已经小于50M",
          u"某些项目只能清理到2G左右，不能再清理",
          u"大部分项目可以清理到11M",
          u"数据量大的可能不同"};
}

// The eight-line size report. Only the log size varies between the cases.
std::vector<Text> afterReport(const Text& logSize) {
  return {kRule44, u"数据库： MarovelDB",  u"", u"数据库大小: 10MB",
          kRule44, u"日志：MarovelDB_log", u"", u" 日志大小: " + logSize};
}

// The ten lines of a successful initialisation, which is why the initialisation tests read from
// after(lines, 10).
std::vector<Text> initialised(const Text& logSizeLine) {
  return {u"本系列 系统环境初始化成功，请查看日志大小",
          u"小于50M就不要操作了！",
          kRule44,
          u"已找到数据库： MarovelDB",
          u"",
          u"数据库大小: 10MB",
          kRule44,
          u"已找到日志：MarovelDB_log",
          u"",
          logSizeLine};
}

// Takes `a` by value so that it can append and return it without changing the caller's vector.
std::vector<Text> concat(std::vector<Text> a, const std::vector<Text>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The lines after the first `count`.
std::vector<Text> after(const std::vector<Text>& lines, std::size_t count) {
  // A list no longer than `count` gives an empty vector rather than an iterator past the end.
  if (lines.size() <= count) return {};
  return {lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end()};
}

// Keeps only the three diagnostic statements, in the order they were sent and with repeats, so the
// tests can check which queries ran and in what sequence.
std::vector<Text> queriesOf(const FakeDatabase& database) {
  std::vector<Text> diagnostic;
  for (const Text& s : database.statements) {
    if (s == kStateQuery || s == kOpenTransactionQuery || s == kLastLogBackupQuery) {
      diagnostic.push_back(s);
    }
  }
  return diagnostic;
}

// A successful answer with a single row holding exactly the two columns the state query asks for.
Answer stateRow(const Text& recovery, const Text& wait) {
  return {true, {{{u"recovery_model_desc", recovery}, {u"log_reuse_wait_desc", wait}}}, {}};
}

// A one-column row. Passing an empty string stands for a database that never had a log backup.
Answer lastLogBackupRow(const Text& finished) {
  return {true, {{{u"last_log_backup", finished}}}, {}};
}

// A failed answer with no rows. The messages are what the server said, and an empty list means a
// failure with no explanation.
Answer failing(std::vector<ServerMessage> messages) { return {false, {}, std::move(messages)}; }

// Every fixture starts with one earlier line in the window. The tests can then see that a failed
// connection appends to the list, while a successful initialisation or any cleanup replaces it.
struct Fixture {
  Fixture() {
    window.lines = {u"earlier line"};
    // Sets the log to 1 GB, so unless a test lowers it the step always has a large log to explain.
    database.rows[1].size = kOneGigabyte;
  }
  FakeWindow window;
  FakeDatabase database;
  FakeFiles files;
  Text serverAddress = u"10.1.2.3";
  Text password = u"secret";
  // Declared last, so every member passed to the constructor is already built. The settings give
  // one hint line and no facts from an earlier step.
  LogCleanupWorkflow workflow{window,        database, files,
                              serverAddress, password, {{u"在凭据管理器里保存 sa 的密码"}, {}}};
};

// ---------------------------------------------------------------------------
// A failed connection: one reason line after the failure block.

struct ConnectCase {
  const char* name;
  std::vector<ServerMessage> messages;
  std::vector<Text> reason;  // after the block
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

class ConnectFailureReason : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectFailureReason, FollowsTheFailureBlock) {
  const ConnectCase& c = GetParam();
  Fixture f;
  // A connect result of 0 is a failed connection. The test then checks that nothing else is called
  // on the database.
  f.database.connectResult = 0;
  f.database.connectMessages = c.messages;
  f.workflow.connectAndReport();

  // A failed connection keeps the earlier line and adds the block after it. At most one reason
  // line follows, and none when there were no messages.
  EXPECT_EQ(f.window.lines, concat(concat({u"earlier line"}, connectFailureBlock()), c.reason));
  EXPECT_EQ(f.database.calls, (std::vector<std::string>{"connect"}));
  EXPECT_EQ(f.workflow.outcome().result, StepResult::notConnected);
  // The outcome keeps every raw message, even though the window shows only one reason line for
  // them.
  EXPECT_EQ(f.workflow.outcome().messages.size(), c.messages.size());
}

// The reason names one message's number or SQLSTATE, which is not always the first message's: in
// WindowsDriverDoesNotExist it names 17, not the 10061 before it. A code of 0 is shown by
// SQLSTATE, and the "[...]" driver prefixes are stripped from any quoted text.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectFailureReason,
    ::testing::Values(
        ConnectCase{"LoginFailed",
                    {{18456, u"28000", u"[FreeTDS][SQL Server]Login failed for user 'sa'."}},
                    {u"原因：服务器拒绝了 sa 登录，多半是密码不对（错误 18456）；请检查密码设置"}},
        ConnectCase{"DatabaseMissingThenLoginFailed",
                    {{4060, u"42000",
                      u"[FreeTDS][SQL Server]Cannot open database \"Maroveldb\" requested by the "
                      u"login. The login failed."},
                     {18456, u"28000", u"[FreeTDS][SQL Server]Login failed for user 'sa'."}},
                    {u"原因：服务器上没有 Maroveldb 数据库，或 sa 无权打开它（错误 4060）"}},
        ConnectCase{"LoginTimeout",
                    {{0, u"HYT00", u"[unixODBC][FreeTDS][SQL Server]Login timeout expired"}},
                    {u"原因：服务器 10.1.2.3 在登录超时内没有应答（HYT00）；请检查服务器是否开着、"
                     u"网络是否通"}},
        ConnectCase{"FreeTdsUnableToConnect",
                    {{20009, u"08S01",
                      u"[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or "
                      u"does not exist"},
                     {0, u"08001", u"[FreeTDS][SQL Server]Unable to connect to data source"}},
                    {u"原因：找不到服务器 10.1.2.3，或它拒绝了连接（错误 20009）；请检查地址，"
                     u"以及 SQL Server 服务是否在运行"}},
        ConnectCase{"WindowsDriverDoesNotExist",
                    {{10061, u"01000",
                      u"[Microsoft][ODBC SQL Server Driver][DBNETLIB]ConnectionOpen (Connect())."},
                     {17, u"08001",
                      u"[Microsoft][ODBC SQL Server Driver][DBNETLIB]SQL Server does not exist or "
                      u"access denied."}},
                    {u"原因：找不到服务器 10.1.2.3，或它拒绝了连接（错误 17）；请检查地址，以及 "
                     u"SQL Server 服务是否在运行"}},
        ConnectCase{"UnreachableWithoutANumber",
                    {{0, u"08001", u"Unable to connect to data source"}},
                    {u"原因：找不到服务器 10.1.2.3，或它拒绝了连接（08001）；请检查地址，以及 SQL "
                     u"Server 服务是否在运行"}},
        ConnectCase{"DriverMissing",
                    {{0, u"IM002",
                      u"[unixODBC][Driver Manager]Data source name not found and no default "
                      u"driver specified"}},
                    {u"原因：加密连接（TLS）或数据库驱动出错（IM002）：Data source name not found "
                     u"and no default driver specified"}},
        // The TLS text wins over the driver's general 08001 after it.
        ConnectCase{"TlsHandshake",
                    {{20002, u"08S01",
                      u"[FreeTDS][SQL Server]Adaptive Server connection failed "
                      u"(SSL handshake failed)"},
                     {0, u"08001", u"[FreeTDS][SQL Server]Unable to connect to data source"}},
                    {u"原因：加密连接（TLS）或数据库驱动出错（错误 20002）：Adaptive Server "
                     u"connection failed (SSL handshake failed)"}},
        // What FreeTDS tells of a TLS handshake the server refused: the
        // connection failed after the connect, not a server that is not there.
        ConnectCase{"FreeTdsTlsHandshakeRefused",
                    {{20002, u"01000", u"[FreeTDS][SQL Server]Adaptive Server connection failed"},
                     {0, u"08001", u"[FreeTDS][SQL Server]Unable to connect to data source"}},
                    {u"原因：加密连接（TLS）或数据库驱动出错（错误 20002）：Adaptive Server "
                     u"connection failed"}},
        ConnectCase{"AnythingElse",
                    {{0, u"HY000", u"[FreeTDS][SQL Server]Unknown error"}},
                    {u"原因：加密连接（TLS）或数据库驱动出错（HY000）：Unknown error"}},
        // Nothing is guessed when nobody said anything.
        ConnectCase{"NoMessage", {}, {}}),
    [](const ::testing::TestParamInfo<ConnectCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Settings that make a login hopeless: told, and no login is tried.

struct MissingCase {
  const char* name;
  // When set, initialiseSystem reads the address from the web.config and finds no entry, so the
  // "stale" address given to the constructor is not the one used.
  bool viaWebConfig;  // the address comes from a T: web.config without the entry
  Text address;
  Text password;
  std::vector<Text> hint;
  std::vector<Text> reasons;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingSetting : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingSetting, IsToldWithoutConnecting) {
  const MissingCase& c = GetParam();
  FakeWindow window;
  FakeDatabase database;
  FakeFiles files;
  // The file exists and has an appSettings entry, but not the one holding the server address.
  if (c.viaWebConfig) files.files[kPathT] = "<appSettings><add key=\"Other\" /></appSettings>";
  Text serverAddress = c.address;
  LogCleanupWorkflow workflow(window, database, files, serverAddress, c.password, {c.hint, {}});
  if (c.viaWebConfig) {
    workflow.initialiseSystem();
  } else {
    workflow.connectAndReport();
  }

  // No call of any kind reaches the database, not even connect.
  EXPECT_TRUE(database.calls.empty()) << "no login is tried";
  // The window starts empty here, so the failure block comes first. The reasons follow it and are
  // also kept whole in the outcome.
  EXPECT_EQ(window.lines, concat(connectFailureBlock(), c.reasons));
  EXPECT_EQ(workflow.outcome().reasons, c.reasons);
  // The initialisation button stays visible, so the user can try again once the setting is fixed.
  EXPECT_TRUE(window.initVisible);
}

// In the "Neither" case the address reason comes first, then the password reason, then its hint. A
// hint of several entries gives one reason line per entry.
INSTANTIATE_TEST_SUITE_P(
    Table, MissingSetting,
    ::testing::Values(
        MissingCase{
            "NoAddressInWebConfig",
            true,
            u"stale",
            u"pw",
            {u"hint"},
            {u"原因：T:\\halvo.quenby.go\\web.config 里读不到数据库服务器地址（DbServerIp），"
             u"没有连接；请检查这个文件"}},
        MissingCase{"NoAddressFromNoFile",
                    false,
                    u"",
                    u"pw",
                    {u"hint"},
                    {u"原因：没有数据库服务器地址，没有连接"}},
        MissingCase{"NoPassword",
                    false,
                    u"10.1.2.3",
                    u"",
                    {u"运行 cmdkey /generic:kestrun-log-tool /user:sa /pass"},
                    {u"原因：没有设置数据库登录密码，没有连接",
                     u"设置方法：运行 cmdkey /generic:kestrun-log-tool /user:sa /pass"}},
        // A hint of two ways: each a reason of its own, so that neither is cut.
        MissingCase{"NoPasswordTwoWays",
                    false,
                    u"10.1.2.3",
                    u"",
                    {u"把密码写进 ~/.config/kestrun-log-tool/database-password",
                     u"或者设置环境变量 KESTRUN_DATABASE_PASSWORD"},
                    {u"原因：没有设置数据库登录密码，没有连接",
                     u"设置方法：把密码写进 ~/.config/kestrun-log-tool/database-password",
                     u"或者设置环境变量 KESTRUN_DATABASE_PASSWORD"}},
        MissingCase{"NoPasswordAndNoHint",
                    false,
                    u"10.1.2.3",
                    u"",
                    {},
                    {u"原因：没有设置数据库登录密码，没有连接"}},
        MissingCase{"Neither",
                    false,
                    u"",
                    u"",
                    {u"hint"},
                    {u"原因：没有数据库服务器地址，没有连接",
                     u"原因：没有设置数据库登录密码，没有连接", u"设置方法：hint"}}),
    [](const ::testing::TestParamInfo<MissingCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// A log still of 50 MB or more after a completed cleanup: why, per
// log_reuse_wait_desc.

const Row kOldestTransaction{{u"session_id", u"53"},
                             {u"login_name", u"sa"},
                             {u"host_name", u"PC-7"},
                             {u"program_name", u"Kestrun Console"},
                             {u"begin_time", u"2024-05-01 02:00:00"},
                             {u"age_seconds", u"7380"}};

// A WaitCase has no name field, so the case is printed by its wait value converted to UTF-8.
struct WaitCase {
  Text wait;
  std::vector<Text> reasons;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << text::toUtf8(c.wait); }

class HeldLogAfterCleanup : public ::testing::TestWithParam<WaitCase> {};

// The state answer decides the held-log reason. The open-transaction row supplies the extra line
// for ACTIVE_TRANSACTION, and the empty last-backup row keeps a broken-chain line out of the list.
TEST_P(HeldLogAfterCleanup, SaysWhatHoldsTheLogAndWhatToDo) {
  const WaitCase& c = GetParam();
  Fixture f;
  f.database.answers[kStateQuery] = stateRow(u"FULL", c.wait);
  f.database.answers[kOpenTransactionQuery] = {true, {kOldestTransaction}, {}};
  f.database.answers[kLastLogBackupQuery] = lastLogBackupRow(u"");  // never
  f.workflow.cleanLog();

  // A completed cleanup replaces the window with a header line and the size report, nine lines in
  // all. The 1 GB log it reports is still of 50 MB or more, which is what makes it explain itself.
  const std::vector<Text> today = concat({u"已执行清理，下面是执行后结果："}, afterReport(u"1GB"));
  EXPECT_EQ(f.window.lines, concat(today, c.reasons));
  // The outcome keeps the server's wait value exactly, trailing space included in the last case.
  EXPECT_EQ(f.workflow.outcome().logReuseWait, c.wait);
  // The record set is closed again once the step ends.
  EXPECT_FALSE(f.database.open);
}

// In ACTIVE_TRANSACTION, 7380 seconds reads as 2 hours 3 minutes. An unknown value such as
// "SLOG_SCAN " is shown trimmed in the reason line.
INSTANTIATE_TEST_SUITE_P(
    Table, HeldLogAfterCleanup,
    ::testing::Values(
        WaitCase{u"NOTHING",
                 {u"日志没能缩小：日志文件末尾的部分还在使用中，请过几分钟再点一次“立即清理日志”"
                  u"（NOTHING）"}},
        WaitCase{u"CHECKPOINT",
                 {u"日志没能缩小：日志文件末尾的部分还在使用中，请过几分钟再点一次“立即清理日志”"
                  u"（CHECKPOINT）"}},
        WaitCase{u"LOG_BACKUP",
                 {u"日志没能缩小：日志在等日志备份，清理没能切换到简单恢复模式；请再清理一次"
                  u"（LOG_BACKUP）"}},
        WaitCase{u"ACTIVE_BACKUP_OR_RESTORE",
                 {u"日志没能缩小：数据库正在备份或还原，请等它结束后再清理"
                  u"（ACTIVE_BACKUP_OR_RESTORE）"}},
        WaitCase{
            u"ACTIVE_TRANSACTION",
            {u"日志没能缩小：有一个事务一直没有结束，占着日志；请让它结束（提交，或关掉那个程序）"
             u"后再清理（ACTIVE_TRANSACTION）",
             u"最早未结束的事务：会话 53，登录 sa，计算机 PC-7，程序 Kestrun Console，开始于 "
             u"2024-05-01 02:00:00，已持续 2 小时 3 分"}},
        WaitCase{u"DATABASE_MIRRORING",
                 {u"日志没能缩小：数据库镜像还没把日志送到镜像服务器，请检查镜像"
                  u"（DATABASE_MIRRORING）"}},
        WaitCase{u"REPLICATION",
                 {u"日志没能缩小：复制或变更数据捕获还没读完日志，请检查复制的日志读取器代理"
                  u"（REPLICATION）"}},
        WaitCase{u"DATABASE_SNAPSHOT_CREATION",
                 {u"日志没能缩小：正在创建数据库快照，请等它结束后再清理"
                  u"（DATABASE_SNAPSHOT_CREATION）"}},
        WaitCase{u"LOG_SCAN", {u"日志没能缩小：日志正在被扫描，请过几分钟再清理（LOG_SCAN）"}},
        WaitCase{u"AVAILABILITY_REPLICA",
                 {u"日志没能缩小：可用性组的辅助副本还没收到或重做这些日志，请检查可用性组"
                  u"（AVAILABILITY_REPLICA）"}},
        WaitCase{
            u"OLDEST_PAGE",
            {u"日志没能缩小：间接检查点在等最旧的页写入磁盘，请过几分钟再清理（OLDEST_PAGE）"}},
        WaitCase{u"OTHER_TRANSIENT",
                 {u"日志没能缩小：有暂时的原因占着日志，请过几分钟再清理（OTHER_TRANSIENT）"}},
        WaitCase{u"XTP_CHECKPOINT",
                 {u"日志没能缩小：内存优化表在等检查点，请过几分钟再清理（XTP_CHECKPOINT）"}},
        // A value of a later server: its own word, and whom to call.
        WaitCase{u"SLOG_SCAN ",
                 {u"日志没能缩小：服务器说日志在等别的事，请联系Tavrel（SLOG_SCAN）"}}));

// The oldest transaction: what the line shows of each column.
TEST(HeldLogAfterCleanup, OpenTransactionWithEmptyColumnsOrNone) {
  // Runs once with a row and once with none, because the transaction may end between the state
  // query and this one.
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found ? "found" : "ended meanwhile");
    Fixture f;
    f.database.answers[kStateQuery] = stateRow(u"FULL", u"ACTIVE_TRANSACTION");
    Answer transaction{true, {}, {}};
    // The row has only two columns. Every missing column is shown with a placeholder, and an age
    // of 42 reads as "42 秒".
    if (found) transaction.rows = {{{u"session_id", u"61"}, {u"age_seconds", u"42"}}};
    f.database.answers[kOpenTransactionQuery] = transaction;
    f.database.answers[kLastLogBackupQuery] = lastLogBackupRow(u"");
    f.workflow.cleanLog();

    // Stops the check before back() can be called on an empty list.
    ASSERT_FALSE(f.window.lines.empty());
    EXPECT_EQ(f.window.lines.back(),
              found ? Text(u"最早未结束的事务：会话 61，登录 （无），计算机 （无），程序 （无），"
                           u"开始于 （无），已持续 42 秒")
                    : Text(u"现在查不到未结束的事务，它可能刚刚结束；请再清理一次"));
  }
}

// One duration in seconds and the text durationText must return for it.
struct DurationCase {
  int64_t seconds;
  const char16_t* text;
};

TEST(HeldLogAfterCleanup, DurationsReadAsDaysHoursMinutesOrSeconds) {
  // Under a minute the text is in seconds and under an hour in minutes. After that it shows two
  // units, so 3600 keeps its "0 分". 90061 seconds is 1 day 1 hour 1 minute 1 second and reads "1 天
  // 1 小时". Negative values are clamped to 0 seconds.
  const DurationCase cases[] = {{0, u"0 秒"},
                                {59, u"59 秒"},
                                {60, u"1 分"},
                                {3599, u"59 分"},
                                {3600, u"1 小时 0 分"},
                                {86399, u"23 小时 59 分"},
                                {90061, u"1 天 1 小时"},
                                {-5, u"0 秒"}};
  for (const DurationCase& c : cases) {
    // Streams the failing seconds value, so a failure shows which case it was.
    EXPECT_EQ(reasons::durationText(c.seconds), Text(c.text)) << c.seconds;
  }
}

// ---------------------------------------------------------------------------
// The end of the log in use: 9008, or the shrink's row says the file stayed
// larger than it could be.

struct EndCase {
  // Each case combines the state answer, the batch's messages, and whether the shrink returns a
  // row with its current and estimated pages.
  const char* name;
  Answer state;
  std::vector<ServerMessage> batchMessages;
  bool shrinkRow;
  int64_t current;
  int64_t estimated;
  std::vector<Text> reasons;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndOfLogInUse : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfLogInUse, IsToldOnce) {
  const EndCase& c = GetParam();
  Fixture f;
  // Each case sets its own state answer, which may be a failure, while the batch itself succeeds.
  f.database.answers[kStateQuery] = c.state;
  f.database.answers[kBatch] = {true, {}, c.batchMessages};
  f.database.answers[kLastLogBackupQuery] = lastLogBackupRow(u"");
  f.database.shrinkRow = c.shrinkRow;
  f.database.shrinkCurrent = c.current;
  f.database.shrinkEstimated = c.estimated;
  f.workflow.cleanLog();
  // A completed cleanup writes nine lines, so everything after them is a reason.
  EXPECT_EQ(after(f.window.lines, 9), c.reasons);
}

// The server's notice that the end of the log file is in use. It arrives as 01000, among the
// batch's other messages.
const ServerMessage k9008{9008, u"01000",
                          u"[FreeTDS][SQL Server]Cannot shrink log file 2 (MarovelDB_log) because "
                          u"the logical log file located at the end of the file is in use."};
// The shared text for a log whose end is in use. A state of NOTHING and the 9008 notice both give
// this text, so it is shown once, ending with the error number.
const Text kEndInUse =
    u"日志没能缩小：日志文件末尾的部分还在使用中，请过几分钟再点一次“立即清理日志”";

// When a shrink row is present without a 9008, the text appears without an error number, but only
// if the current size is above the estimate: 131072 > 1408 tells it, 1408 = 1408 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, EndOfLogInUse,
    ::testing::Values(
        EndCase{"NineThousandEightWithNothing",
                stateRow(u"FULL", u"NOTHING"),
                {{5701, u"01000", u"Changed database context to 'MarovelDB'."}, k9008},
                false,
                0,
                0,
                {kEndInUse + u"（错误 9008）"}},
        EndCase{
            "NineThousandEightBesidesAHoldingReason",
            stateRow(u"FULL", u"ACTIVE_BACKUP_OR_RESTORE"),
            {k9008},
            false,
            0,
            0,
            {u"日志没能缩小：数据库正在备份或还原，请等它结束后再清理（ACTIVE_BACKUP_OR_RESTORE）",
             kEndInUse + u"（错误 9008）"}},
        EndCase{
            "ShrinkRowAboveEstimateWithoutState", failing({}), {}, true, 131072, 1408, {kEndInUse}},
        EndCase{"ShrinkRowAtEstimateSaysNothing", failing({}), {}, true, 1408, 1408, {}}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// A diagnostic query that fails: at most one "can't read" line, nothing else.

struct CannotReadCase {
  const char* name;
  // Replaces the fake's whole answer map. Statements missing from it get whatever the fake answers
  // by default.
  std::map<Text, Answer> answers;
  std::vector<Text> reasons;
};

void PrintTo(const CannotReadCase& c, std::ostream* os) { *os << c.name; }

class CannotRead : public ::testing::TestWithParam<CannotReadCase> {};

TEST_P(CannotRead, IsToldOnceAndChangesNothingElse) {
  const CannotReadCase& c = GetParam();
  Fixture f;
  f.database.answers = c.answers;
  f.workflow.connectAndReport();

  // The diagnostics follow the ten initialisation lines. A failing query adds at most one line and
  // leaves the step a successful connection.
  EXPECT_EQ(f.window.lines, concat(initialised(u"日志大小: 1GB"), c.reasons));
  // A failed diagnostic query leaves the initialisation button hidden and the cleanup button
  // shown, as after any successful initialisation.
  EXPECT_FALSE(f.window.initVisible);
  EXPECT_TRUE(f.window.cleanVisible);
  EXPECT_FALSE(f.database.open) << "a failed query leaves the record set closed too";
}

const ServerMessage kNoSysDatabases{208, u"42S02",
                                    u"[FreeTDS][SQL Server]Invalid object name 'sys.databases'."};
const ServerMessage kNoPermission{
    300, u"42000",
    u"[FreeTDS][SQL Server]VIEW SERVER STATE permission was denied on object "
    u"'server', database 'master'."};

// Server 208 on sys.databases gets a fixed explanation. Other errors quote the stripped server
// text with the error number, and a successful answer without a row gets its own line.
INSTANTIATE_TEST_SUITE_P(
    Table, CannotRead,
    ::testing::Values(
        CannotReadCase{
            "OldServer",
            {{kStateQuery, failing({kNoSysDatabases})}},
            {u"读不到原因：这台服务器没有 sys.databases（SQL Server 2000 或更早的版本）"}},
        CannotReadCase{"StateRefused",
                       {{kStateQuery, failing({kNoPermission})}},
                       {u"读不到原因（错误 300）：VIEW SERVER STATE permission was denied on "
                        u"object 'server', database 'master'."}},
        CannotReadCase{"StateWithoutRow",
                       {{kStateQuery, {true, {}, {}}}},
                       {u"读不到原因：服务器没有答复这一项"}},
        // Nobody said why: nothing is added.
        CannotReadCase{"FailsSilently", {{kStateQuery, failing({})}}, {}},
        // The first failure is told; the second adds nothing.
        CannotReadCase{
            "TwoQueriesFail",
            {{kStateQuery, stateRow(u"FULL", u"ACTIVE_TRANSACTION")},
             {kOpenTransactionQuery, failing({kNoPermission})},
             {kLastLogBackupQuery, failing({kNoPermission})}},
            {u"日志较大的原因：有一个事务一直没有结束，占着日志；请让它结束（提交，或关掉"
             u"那个程序）后再清理（ACTIVE_TRANSACTION）",
             u"读不到原因（错误 300）：VIEW SERVER STATE permission was denied on "
             u"object 'server', database 'master'."}}),
    [](const ::testing::TestParamInfo<CannotReadCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// When the queries are sent: only about a log of 50 MB or more, or after a
// failed step.

struct ThresholdCase {
  const char* name;
  // The log size in pages. 6400 pages of 8 KB is exactly 50 MB, the threshold for asking.
  int64_t logPages;
  bool cleanupCompletes;
  // The diagnostic queries expected at initialisation (atStart) and after a cleanup
  // (afterCleanup), in the order they are sent.
  std::vector<Text> atStart;
  std::vector<Text> afterCleanup;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class DiagnosticQueries : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(DiagnosticQueries, AreSentOnlyWhenSomethingIsToExplain) {
  const ThresholdCase& c = GetParam();
  // Each case is run once through each step, each time on a fresh fixture.
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "系统初始化" : "立即清理日志");
    Fixture f;
    f.database.rows[1].size = c.logPages;
    f.database.answers[kStateQuery] = stateRow(u"SIMPLE", u"NOTHING");
    // Every execute fails, so the cleanup fails however small the log is.
    if (!c.cleanupCompletes) f.database.executes = [](const Text&) { return false; };
    if (atStart) {
      f.workflow.connectAndReport();
    } else {
      f.workflow.cleanLog();
    }
    EXPECT_EQ(queriesOf(f.database), atStart ? c.atStart : c.afterCleanup);
  }
}

// At 50 MB after a cleanup, the last-backup query follows the state query even for SIMPLE. After a
// failed cleanup of a small log, only the state query is sent to read back the recovery model.
INSTANTIATE_TEST_SUITE_P(
    Table, DiagnosticQueries,
    ::testing::Values(ThresholdCase{"Below50MB", 6399, true, {}, {}},
                      // A simple-recovery log has no backup history to ask at the start.
                      ThresholdCase{
                          "At50MB", 6400, true, {kStateQuery}, {kStateQuery, kLastLogBackupQuery}},
                      ThresholdCase{"SmallLogAfterAFailure", 130, false, {}, {kStateQuery}}),
    [](const ::testing::TestParamInfo<ThresholdCase>& p) { return std::string(p.param.name); });

// A log under 50 MB sends nothing beyond today's statements, whatever else
// the server would answer.
TEST(DiagnosticQueries, NoneForASmallLogAfterACompletedCleanup) {
  // A log of 130 pages, about 1 MB, is below the threshold, so the state answer waiting for the
  // query is never asked for.
  Fixture f;
  f.database.rows[1].size = 130;
  f.database.answers[kStateQuery] = stateRow(u"FULL", u"LOG_BACKUP");
  f.workflow.connectAndReport();
  f.workflow.cleanLog();
  // Initialisation sends only the report. The completed cleanup sends the batch and then the
  // report again, with no restore and no diagnostic queries.
  EXPECT_EQ(f.database.statements, (std::vector<Text>{kReportQuery, kBatch, kReportQuery}));
}

// ---------------------------------------------------------------------------
// A failed cleanup: the failed statements' messages, then the recovery model
// read back after the restore.

struct FailedCleanupCase {
  // Each case combines the failed batch's messages, the restore's messages, and the state answer
  // read back afterwards.
  const char* name;
  std::vector<ServerMessage> batchMessages;
  std::vector<ServerMessage> restoreMessages;
  Answer state;
  std::vector<Text> reasons;
};

void PrintTo(const FailedCleanupCase& c, std::ostream* os) { *os << c.name; }

class FailedCleanup : public ::testing::TestWithParam<FailedCleanupCase> {};

TEST_P(FailedCleanup, ToldByTheServersMessagesThenTheRecoveryModel) {
  const FailedCleanupCase& c = GetParam();
  Fixture f;
  f.database.rows[1].size = 130;  // a small log: no held-log reason
  f.database.answers[kBatch] = failing(c.batchMessages);
  // The restore succeeds only when the case gives it no messages. Any message makes it fail.
  f.database.answers[kRestore] = {c.restoreMessages.empty(), {}, c.restoreMessages};
  f.database.answers[kStateQuery] = c.state;
  f.workflow.cleanLog();

  // The eight-line failure block, then the size report of the small log, then the reasons.
  const std::vector<Text> today = concat(cleanupFailureBlock(), afterReport(u"1MB"));
  EXPECT_EQ(f.window.lines, concat(today, c.reasons));
  // After a failure only the state query is sent, because the log is below 50 MB.
  EXPECT_EQ(queriesOf(f.database), (std::vector<Text>{kStateQuery}));
  EXPECT_EQ(f.workflow.outcome().result, StepResult::cleanupFailed);
  // The outcome keeps every message, notices and repeats included, even where the window shows far
  // fewer lines.
  EXPECT_EQ(f.workflow.outcome().messages.size(),
            c.batchMessages.size() + c.restoreMessages.size() + c.state.messages.size());
}

const ServerMessage kContext{5701, u"01000",
                             u"[FreeTDS][SQL Server]Changed database context to 'MarovelDB'."};
const ServerMessage kInGroup{1468, u"42000",
                             u"[FreeTDS][SQL Server]The operation cannot be performed on database "
                             u"\"MarovelDB\" because it is involved in a database mirroring "
                             u"session or an availability group."};
const ServerMessage kAlterFailed{5069, u"42000",
                                 u"[FreeTDS][SQL Server]ALTER DATABASE statement failed."};
const Text kInGroupLine =
    u"服务器答复（错误 1468）：The operation cannot be performed on database \"MarovelDB\" because "
    u"it is involved in a database mirroring session or an availability group.";
const Text kAlterFailedLine = u"服务器答复（错误 5069）：ALTER DATABASE statement failed.";

// In the first case the 5701 notices are dropped, and 1468 and 5069 are each shown once across the
// batch and the restore. In the last case the lost connection gives both the unknown-model warning
// and the failed state query's line.
INSTANTIATE_TEST_SUITE_P(
    Table, FailedCleanup,
    ::testing::Values(
        // Notices are left out, repeats told once, the restore's messages too.
        FailedCleanupCase{"RefusedInAnAvailabilityGroup",
                          {kContext, kInGroup, kAlterFailed, kContext, kInGroup, kAlterFailed},
                          {kInGroup, kAlterFailed},
                          stateRow(u"FULL", u"NOTHING"),
                          {kInGroupLine, kAlterFailedLine, u"数据库已是完整恢复模式（FULL）"}},
        FailedCleanupCase{
            "StillSimple",
            {{50000, u"42000", u"[FreeTDS][SQL Server]Recovery FULL refused."}},
            {{50000, u"42000", u"[FreeTDS][SQL Server]Recovery FULL refused."}},
            stateRow(u"SIMPLE", u"NOTHING"),
            {u"服务器答复（错误 50000）：Recovery FULL refused.",
             u"警告：数据库仍是简单恢复模式（SIMPLE），日志备份会失败；请再点一次“立即"
             u"清理日志”，仍不行请联系Tavrel"}},
        FailedCleanupCase{"BulkLogged",
                          {{0, u"HYT00", u"[FreeTDS][SQL Server]Query timeout expired"}},
                          {},
                          stateRow(u"BULK_LOGGED", u"NOTHING"),
                          {u"服务器答复（HYT00）：Query timeout expired",
                           u"警告：数据库现在是 BULK_LOGGED 恢复模式，不是完整恢复模式（FULL）；"
                           u"请联系Tavrel检查"}},
        // A row without the columns asked for tells nothing.
        FailedCleanupCase{"RowWithoutTheColumns", {}, {}, {true, {{}}, {}}, {kRecoveryUnknown}},
        // The connection went: nothing can be read back.
        FailedCleanupCase{
            "Unknown",
            {{20017, u"01000", u"[FreeTDS][SQL Server]Unexpected EOF from the server"}},
            {},
            failing({{20006, u"08S01",
                      u"[FreeTDS][SQL Server]Write to the server "
                      u"failed"}}),
            {u"服务器答复（错误 20017）：Unexpected EOF from the server", kRecoveryUnknown,
             u"读不到原因（错误 20006）：Write to the server failed"}}),
    [](const ::testing::TestParamInfo<FailedCleanupCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// 系统初始化 with a large log, and the backup chain after a completed cleanup.

TEST(LargeLogAtStart, FullRecoveryWaitingForALogBackupNamesTheLastOne) {
  // The default log is 1 GB, so initialisation explains it. A FULL log waiting on LOG_BACKUP also
  // asks for the last log backup.
  for (const bool everBackedUp : {true, false}) {
    SCOPED_TRACE(everBackedUp ? "backed up" : "never");
    Fixture f;
    f.database.answers[kStateQuery] = stateRow(u"FULL", u"LOG_BACKUP");
    f.database.answers[kLastLogBackupQuery] =
        lastLogBackupRow(everBackedUp ? u"2024-04-30 23:00:00" : u"");
    f.workflow.connectAndReport();

    // Everything after the ten initialisation lines: the LOG_BACKUP reason, then the last backup
    // time or "never".
    EXPECT_EQ(after(f.window.lines, 10),
              (std::vector<Text>{u"日志较大的原因：日志要等日志备份后才能重用，一直没有备份就一直"
                                 u"变大；可以清理（LOG_BACKUP）",
                                 everBackedUp ? u"上次日志备份：2024-04-30 23:00:00"
                                              : u"上次日志备份：从未做过"}));
    // The list scrolls to its first reason line only after a failed connection or a cleanup, never
    // at initialisation.
    EXPECT_EQ(f.window.topLine, 0) << "at 系统初始化 the list stays at its top";
  }
}

TEST(LargeLogAtStart, SimpleRecoveryAsksNoBackupHistory) {
  Fixture f;
  f.database.answers[kStateQuery] = stateRow(u"SIMPLE", u"NOTHING");
  f.workflow.connectAndReport();
  EXPECT_EQ(after(f.window.lines, 10),
            (std::vector<Text>{
                u"日志较大的原因：日志曾被撑大，现在没有什么占着它，可以清理（NOTHING）"}));
  // A log in SIMPLE recovery has no backup chain, so only the state query is sent.
  EXPECT_EQ(queriesOf(f.database), (std::vector<Text>{kStateQuery}));
}

// The history says the last cleanup started and never ended (the process was
// ended in the middle): 系统初始化 says so, with the recovery model read now.
TEST(InterruptedCleanup, IsToldAtInitialisationWithTheRecoveryModelReadNow) {
  // This local Row hides the outer Row type inside this test.
  struct Row {
    const char* name;
    bool interrupted;
    Answer state;
    std::vector<Text> tail;  // after the ten lines and the large log's reason
  };
  const Text told = u"上次的“立即清理日志”没有正常结束（程序在清理中途被关掉）";
  const std::vector<Row> rows{
      {"FullAgain", true, stateRow(u"FULL", u"NOTHING"), {told, u"数据库已是完整恢复模式（FULL）"}},
      {"StillSimple",
       true,
       stateRow(u"SIMPLE", u"NOTHING"),
       {told,
        u"警告：数据库仍是简单恢复模式（SIMPLE），日志备份会失败；请再点一次“立即清理日志”，"
        u"仍不行请联系Tavrel"}},
      {"StateUnreadable",
       true,
       failing({{208, u"42S02", u"Invalid object name 'sys.databases'."}}),
       {told, kRecoveryUnknown}},
      {"NotInterrupted", false, stateRow(u"FULL", u"NOTHING"), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeWindow window;
    FakeDatabase database;
    FakeFiles files;
    // 1408 pages of 8 KB is 11 MB, so the only tail line comes from the interrupted flag.
    database.rows[1].size = 1408;  // 11MB: no reason of its own
    database.answers[kStateQuery] = row.state;
    Text address = u"10.1.2.3";
    const Text password = u"secret";
    // The third setting says the history recorded a cleanup that started and never ended.
    LogCleanupWorkflow workflow{window,  database, files,
                                address, password, {{}, {}, row.interrupted}};
    workflow.connectAndReport();
    EXPECT_EQ(after(window.lines, 10), row.tail);
    EXPECT_EQ(workflow.outcome().interruptedCleanupTold, row.interrupted);
    // The state query is sent only to read the recovery model for the interrupted cleanup's line.
    EXPECT_EQ(queriesOf(database),
              row.interrupted ? std::vector<Text>{kStateQuery} : std::vector<Text>{});
    // Telling of the interruption does not change the step's result: it remains a successful
    // connection.
    EXPECT_EQ(workflow.outcome().result, StepResult::connected);
  }
}

struct ChainCase {
  const char* name;
  Text recoveryAtStart;
  // An empty value means the log was never backed up, so no broken-chain line is expected.
  Text lastLogBackup;  // empty: never
  bool cleanupCompletes;
  // A completed cleanup writes nine lines and a failed one sixteen. The tail is what follows them.
  std::vector<Text> tail;  // after the cleanup's sixteen or nine lines
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class BackupChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(BackupChain, BrokenIsToldOnlyForADatabaseThatHadLogBackups) {
  const ChainCase& c = GetParam();
  Fixture f;
  f.database.answers[kStateQuery] = stateRow(c.recoveryAtStart, u"LOG_BACKUP");
  f.database.answers[kLastLogBackupQuery] = lastLogBackupRow(c.lastLogBackup);
  // Initialisation stores the recovery model and the last backup time, which the cleanup compares
  // against afterwards.
  f.workflow.connectAndReport();

  // The cleanup shrinks the log below 50 MB: it asks nothing, it remembers.
  f.database.rows[1].size = 1408;
  // Clears the initialisation's statements, so queriesOf sees only the cleanup's queries.
  f.database.statements.clear();
  f.database.answers[kStateQuery] = stateRow(u"FULL", u"NOTHING");
  // A failed batch with no messages. The reason becomes the recovery model read back, not the
  // chain.
  if (!c.cleanupCompletes) f.database.answers[kBatch] = failing({});
  f.workflow.cleanLog();

  // Nine lines for a completed cleanup, sixteen for a failed one.
  const std::size_t today = c.cleanupCompletes ? 9 : 16;
  EXPECT_EQ(after(f.window.lines, today), c.tail);
  EXPECT_EQ(queriesOf(f.database),
            c.cleanupCompletes ? std::vector<Text>{} : std::vector<Text>{kStateQuery});
}

// The chain is told only when the database was FULL at initialisation and had a log backup.
// Otherwise the tail stays empty.
INSTANTIATE_TEST_SUITE_P(
    Table, BackupChain,
    ::testing::Values(ChainCase{"HadLogBackups",
                                u"FULL",
                                u"2024-04-30 23:00:00",
                                true,
                                {u"日志备份链已断开（这个数据库做过日志备份，上次在 2024-04-30 "
                                 u"23:00:00）：请尽快做一次完整备份"}},
                      ChainCase{"NeverHadOne", u"FULL", u"", true, {}},
                      ChainCase{
                          "SimpleAtStartIsNotAsked", u"SIMPLE", u"2024-04-30 23:00:00", true, {}},
                      ChainCase{"FailedCleanupTellsTheRecoveryModelInstead",
                                u"FULL",
                                u"2024-04-30 23:00:00",
                                false,
                                {u"数据库已是完整恢复模式（FULL）"}}),
    [](const ::testing::TestParamInfo<ChainCase>& p) { return std::string(p.param.name); });

// A cleanup that leaves a large log reads the backup history itself.
TEST(BackupChain, ALargeLogAfterACompletedCleanupAsksForIt) {
  // Without an initialisation first, the cleanup's 1 GB log triggers the state query and the
  // backup-history query itself. Their answers then give both the held-log reason and the broken
  // chain.
  Fixture f;
  f.database.answers[kStateQuery] = stateRow(u"FULL", u"ACTIVE_BACKUP_OR_RESTORE");
  f.database.answers[kLastLogBackupQuery] = lastLogBackupRow(u"2024-04-30 23:00:00");
  f.workflow.cleanLog();
  EXPECT_EQ(after(f.window.lines, 9),
            (std::vector<Text>{u"日志没能缩小：数据库正在备份或还原，请等它结束后再清理"
                               u"（ACTIVE_BACKUP_OR_RESTORE）",
                               u"日志备份链已断开（这个数据库做过日志备份，上次在 2024-04-30 "
                               u"23:00:00）：请尽快做一次完整备份"}));
  EXPECT_EQ(queriesOf(f.database), (std::vector<Text>{kStateQuery, kLastLogBackupQuery}));
}

// ---------------------------------------------------------------------------
// Long texts in a narrow list, and the first reason line in view.

TEST(ReasonLines, ALongServerTextWrapsToAtMostThreeLinesThatFit) {
  Fixture f;
  // With 30 characters per line, a long reason must be wrapped.
  f.window.charactersPerLine = 30;
  const Text text = u"[FreeTDS][SQL Server]" + Text(200, u'x');
  f.database.connectResult = 0;
  f.database.connectMessages = {{0, u"HY000", text}};
  f.workflow.connectAndReport();

  // Eight lines are the earlier line and the failure block. The rest are the wrapped reason, which
  // fills three lines of at most 30 characters, the last ending in an ellipsis.
  const std::vector<Text> reasonLines = after(f.window.lines, 8);
  ASSERT_EQ(reasonLines.size(), 3u);
  for (const Text& line : reasonLines) EXPECT_LE(line.size(), 30u) << text::toUtf8(line);
  EXPECT_EQ(reasonLines.back().back(), u'…');
  // The history keeps it whole.
  ASSERT_EQ(f.workflow.outcome().reasons.size(), 1u);
  // The history keeps the whole reason, with the server text's bracketed prefix removed. The raw
  // message keeps the prefix.
  EXPECT_EQ(f.workflow.outcome().reasons[0],
            u"原因：加密连接（TLS）或数据库驱动出错（HY000）：" + Text(200, u'x'));
  EXPECT_EQ(f.workflow.outcome().messages[0].text, text);
}

TEST(ReasonLines, ASizeThatCouldNotBeReadStaysOnItsLine) {
  Fixture f;
  f.window.charactersPerLine = 30;
  // The size query fails with 208, so both size lines say they could not be read.
  f.database.queryWorks = false;
  f.database.reportMessages = {
      {208, u"42S02", u"[FreeTDS][SQL Server]Invalid object name 'Maroveldb.dbo.sysfiles'."}};
  // Clears the earlier line, so the size report starts at index 0.
  f.window.lines.clear();
  f.workflow.reportSizes();
  ASSERT_EQ(f.window.lines.size(), 8u);
  // A line counts as 30 UTF-16 units. The label and error take 18, "Invalid obj" adds 11, and the
  // ellipsis makes 30. The text is cut, not wrapped, so the report stays eight lines.
  EXPECT_EQ(f.window.lines[3], u"数据库大小: 读不到（错误 208：Invalid obj…");
  // The log size line has a leading space, but also comes to 18 + 11 + 1 = 30 units.
  EXPECT_EQ(f.window.lines[7], u" 日志大小: 读不到（错误 208：Invalid obj…");

  // With room to spare, the whole message is shown in full parentheses.
  f.window.charactersPerLine = 1000;
  f.window.lines.clear();
  f.workflow.reportSizes();
  EXPECT_EQ(f.window.lines[3],
            u"数据库大小: 读不到（错误 208：Invalid object name 'Maroveldb.dbo.sysfiles'.）");
  // The outcome records that neither size was read. The tests use these flags rather than parsing
  // the text.
  EXPECT_FALSE(f.workflow.outcome().sizesAfter.dataRead);
  EXPECT_FALSE(f.workflow.outcome().sizesAfter.logRead);
}

TEST(ReasonLines, TheFirstReasonLineIsBroughtIntoView) {
  // After a failed connection below a full list: the reason and what stands
  // above it, the list scrolled down.
  Fixture f;
  // Thirty earlier lines, so the list is already full before the step.
  f.window.lines = std::vector<Text>(30, u"earlier");
  f.database.connectResult = 0;
  f.database.connectMessages = {{18456, u"28000", u"Login failed for user 'sa'."}};
  f.workflow.connectAndReport();
  // The first reason line follows the 30 earlier lines and the 7-line block, at index 37.
  const auto first = static_cast<int32_t>(30 + 7);
  EXPECT_TRUE(f.window.isInView(first));
  // The last line is in view too, which here is the same reason line.
  EXPECT_TRUE(f.window.isInView(static_cast<int32_t>(f.window.lines.size()) - 1));

  // After a cleanup whose reasons outgrow the view: the first one at the top.
  Fixture g;
  // Four visible rows of 20 characters, so the reason lines alone need more rows than the view
  // has.
  g.window.visibleRows = 4;
  g.window.charactersPerLine = 20;
  g.database.answers[kStateQuery] = stateRow(u"FULL", u"ACTIVE_TRANSACTION");
  g.database.answers[kOpenTransactionQuery] = {true, {kOldestTransaction}, {}};
  g.database.answers[kLastLogBackupQuery] = lastLogBackupRow(u"");
  g.workflow.cleanLog();
  // Checks that the lines outgrow the view, so that the scroll position in the next check tells
  // something.
  ASSERT_GT(g.window.lines.size(), 9u + 4u);
  // The nine cleanup lines have indices 0 to 8, so the first reason line, at index 9, becomes the
  // top line.
  EXPECT_EQ(g.window.topLine, 9);
}

// ---------------------------------------------------------------------------
// What a step keeps for the history.

TEST(StepOutcome, KeepsTheRawValuesAndTheSizesBeforeAndAfter) {
  Fixture f;
  // Trailing spaces are kept raw in the outcome. The two reasons are the LOG_BACKUP explanation
  // and the last backup time.
  f.database.answers[kStateQuery] = stateRow(u"FULL ", u"LOG_BACKUP ");
  f.database.answers[kLastLogBackupQuery] = lastLogBackupRow(u"2024-04-30 23:00:00");
  f.workflow.connectAndReport();
  const StepOutcome& start = f.workflow.outcome();
  EXPECT_EQ(start.step, StepKind::initialise);
  EXPECT_EQ(start.result, StepResult::connected);
  EXPECT_EQ(start.serverAddress, u"10.1.2.3");
  EXPECT_EQ(start.recoveryModel, u"FULL ") << "as the server gave it";
  EXPECT_EQ(start.logReuseWait, u"LOG_BACKUP ");
  EXPECT_TRUE(start.sizesAfter.logRead);
  EXPECT_EQ(start.sizesAfter.logPages, kOneGigabyte);
  EXPECT_EQ(start.reasons.size(), 2u);

  // The window hands the facts to its next press, through a new workflow.
  Text address = f.serverAddress;
  FakeDatabase database;
  database.rows[1].size = 1408;
  // The new workflow gets only start.facts and a database whose log is 1408 pages.
  LogCleanupWorkflow next(f.window, database, f.files, address, f.password, {{}, start.facts});
  next.cleanLog();
  const StepOutcome& cleanup = next.outcome();
  EXPECT_EQ(cleanup.step, StepKind::cleanup);
  EXPECT_EQ(cleanup.result, StepResult::cleanupDone);
  // The size before the cleanup comes from the facts handed over, since this database only ever
  // reports 1408 pages.
  EXPECT_EQ(cleanup.sizesBefore.logPages, kOneGigabyte);
  EXPECT_EQ(cleanup.sizesAfter.logPages, 1408);
  EXPECT_TRUE(cleanup.recoveryModel.empty()) << "not read: nothing was asked";
  // The facts say FULL with an earlier log backup. That alone gives the broken-chain line without
  // any query.
  EXPECT_EQ(cleanup.reasons.size(), 1u) << "the broken chain";
}

}  // namespace
}  // namespace workflow_test
