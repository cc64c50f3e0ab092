#pragma once
// What the driver said during one operation of a model object (an Open, a
// statement). Callers see its messages in the Connection's Errors collection;
// the records themselves stay here for tests and for the KLT_ODBC_TRACE trace.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

namespace odbcmodel {

struct DiagRecord {
  std::string call;  // the ODBC function, e.g. "SQLExecDirectW"
  int32_t returnCode = 0;
  std::string sqlState;  // five characters, empty when the call left no record
  int32_t nativeError = 0;
  Text message;
};

class DiagLog {
 public:
  void clear();
  // Keeps the first kMaxRecords (a dead connection repeats one error forever).
  void add(DiagRecord record);
  const std::vector<DiagRecord>& records() const { return records_; }
  // Set once a record shows that the link to the server is gone.
  bool connectionLost() const { return connectionLost_; }
  // Set when the server cancelled the statement on timeout.
  bool timedOut() const { return timedOut_; }
  // One "call rc SQLSTATE native message" line per record.
  Text describe() const;

 private:
  static constexpr size_t kMaxRecords = 64;
  std::vector<DiagRecord> records_;
  size_t dropped_ = 0;
  bool connectionLost_ = false;
  bool timedOut_ = false;
};

// Connection exceptions (class 08) and FreeTDS's own "Unexpected EOF from
// the server" (20017), "Read from the server failed" (20004) and "Write to
// the server failed" (20006): after these the driver answers errors forever.
bool meansConnectionLost(const std::string& sqlState, int32_t nativeError);

}  // namespace odbcmodel
