// Runs FreeTDS's command-line client, tsql, against a stand-in: it sends SQL batches exactly
// as typed and prints each message with its number, class and state ("Msg 18456 (severity
// 14, state 1)"), which the ODBC driver does not hand on.
#pragma once

#include <string>

#include "standin.h"

namespace standintest {

struct TsqlRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// `input` goes to tsql's standard input; `extraArgs` (e.g. "-D Nosuchdb") follow the login
// options. The password must be letters and digits (it is not quoted). Ends after 30 s.
TsqlRun runTsql(const testsupport::Standin& db, const std::string& input,
                const std::string& password, const std::string& extraArgs = "");

}  // namespace standintest
