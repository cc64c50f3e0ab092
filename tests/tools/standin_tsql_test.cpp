// The stand-in against FreeTDS's own command-line client, tsql, which sends SQL batches
// exactly as typed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "expected_lines.h"
#include "standin.h"

namespace {

using testsupport::jsonField;
using testsupport::jsonPath;

// exitCode stays -1 when the temporary file or popen fails, or when the shell did not exit
// normally, for example when killed by a signal.
struct TsqlRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs tsql with `input` on its standard input. `env` is put before the command
// (e.g. "TDSVER=5.0"). Passwords here are letters and digits, so no quoting is needed.
TsqlRun runTsql(const testsupport::Standin& db, const std::string& input,
                const std::string& password, const std::string& extraArgs = "",
                const std::string& env = "") {
  // Under TMPDIR when it is set.
  std::string path = (std::filesystem::temp_directory_path() / "klt-tsql-XXXXXX").string();
  // mkstemp replaces the trailing XXXXXX in place, so path must be a writable buffer; the
  // descriptor only reserves the name and is closed at once, and the input is then written through
  // an ofstream.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  std::ofstream(path) << input;
  // The shell runs this line: timeout 30 bounds a tsql that would otherwise wait forever on a
  // server that never answers, and 2>&1 merges stderr so server messages and rows land in one
  // output string.
  std::string cmd = env + " timeout 30 tsql -H " + db.address() + " -p 1433 -U sa -P " + password +
                    " " + extraArgs + " < " + path + " 2>&1";
  TsqlRun run;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
    // pclose returns the wait status of the shell; WEXITSTATUS takes the exit code of tsql, or of
    // timeout when it had to kill tsql.
    int status = ::pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::unlink(path.c_str());
  return run;
}

class StandinTsql : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db_.startDemo()); }
  std::string logPages(const std::string& field) const {
    return jsonPath(db_.lastState(), {"databases", "Maroveldb", "files", "MarovelDB_log", field});
  }
  testsupport::Standin db_;
};

TEST_F(StandinTsql, LogsInAndPrintsTheSysfilesRows) {
  TsqlRun r =
      runTsql(db_, "select * from [Maroveldb].[dbo].[sysfiles]\ngo\nexit\n", db_.password());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("fileid\tgroupid\tsize\tmaxsize\tgrowth\tstatus\tperf\tname\tfilename"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("\tMarovelDB\tD:\\SQLData\\MarovelDB.mdf"), std::string::npos);
  EXPECT_NE(r.output.find("\tMarovelDB_log\tD:\\SQLData\\MarovelDB_log.ldf"), std::string::npos);
  EXPECT_NE(r.output.find("(2 rows affected)"), std::string::npos);
  std::string login = db_.eventsOf("login").at(0);
  EXPECT_EQ(jsonField(login, "application"), "TSQL");
  // tsql was given no -D, so its login carries no database and the event records an empty string.
  EXPECT_EQ(jsonField(login, "database"), "");
}

TEST_F(StandinTsql, CleanupBatchLeavesFullRecoveryAndASmallerLog) {
  // The log size before the cleanup, compared afterwards to show that the shrink made it smaller.
  long before = std::stol(logPages("size"));
  TsqlRun r = runTsql(db_, std::string(expected::kCleanupBatch) + "\ngo\nexit\n", db_.password());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("DbId\tFileId\tCurrentSize\tMinimumSize\tUsedPages\tEstimatedPages"),
            std::string::npos)
      << r.output;
  // The DBCC step's message must reach tsql's output as Msg 2528.
  EXPECT_NE(r.output.find("Msg 2528"), std::string::npos);
  EXPECT_EQ(jsonPath(db_.lastState(), {"databases", "Maroveldb", "recovery"}), "FULL");
  EXPECT_LT(std::stol(logPages("size")), before);
  // All eight statements of the batch ran: USE, ALTER, ALTER, USE, DBCC, USE, ALTER, ALTER.
  EXPECT_EQ(jsonField(db_.lastState(), "statements"), "8");
}

struct TsqlFailure {
  const char* name;
  bool wrongPassword;
  const char* args;
  const char* env;
  std::vector<std::string> inOutput;
  const char* outcome;
};

// Lets gtest print each parameter by its name instead of as a dump of the struct's bytes.
void PrintTo(const TsqlFailure& f, std::ostream* os) { *os << f.name; }

class StandinTsqlFailure : public StandinTsql, public ::testing::WithParamInterface<TsqlFailure> {};

TEST_P(StandinTsqlFailure, LoginIsRefused) {
  const TsqlFailure& f = GetParam();
  // Appending "x" makes the password wrong while keeping it letters and digits, so the unquoted
  // shell command stays valid.
  TsqlRun r = runTsql(db_, "select @@version\ngo\nexit\n",
                      f.wrongPassword ? db_.password() + "x" : db_.password(), f.args, f.env);
  EXPECT_NE(r.exitCode, 0) << r.output;
  for (const std::string& text : f.inOutput) {
    EXPECT_NE(r.output.find(text), std::string::npos) << text << " in:\n" << r.output;
  }
  // The login event can be written after tsql has exited, so it is waited for before its outcome
  // is read.
  ASSERT_TRUE(db_.waitForEvents("login", 1));
  EXPECT_EQ(jsonField(db_.eventsOf("login").at(0), "outcome"), f.outcome);
  // A refused login must never get as far as running a batch.
  EXPECT_TRUE(db_.eventsOf("batch").empty());
}

// TDS 5.0 is what FreeTDS falls back to, and its login carries the password in clear; 7.1
// replies are laid out differently from what the stand-in encodes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinTsqlFailure,
    ::testing::Values(
        TsqlFailure{"WrongPassword",
                    true,
                    "",
                    "",
                    {"Msg 18456", "Login failed for user 'sa'."},
                    "wrong-password"},
        TsqlFailure{"UnknownDatabase",
                    false,
                    "-D Nosuchdb",
                    "",
                    {"Msg 4060", "Msg 18456"},
                    "unknown-database"},
        TsqlFailure{"Tds50", false, "", "TDSVER=5.0", {"connection failed"}, "refused"},
        TsqlFailure{"Tds71", false, "", "TDSVER=7.1", {"connection failed"}, "refused"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
