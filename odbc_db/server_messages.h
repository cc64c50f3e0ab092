#pragma once
// What the server and the driver said during one call of the connection pool
// or the record set. ADO keeps them in its Connection's Errors collection,
// informational messages included; they are read from there late-bound, so
// the system's ADO and the project's own object model give them the same way.
#include <cstdint>
#include <vector>

#include "core/com_ref.h"
#include "platform/text.h"

// One of ADO's Error objects. `number` is ADO's own (an HRESULT: 0x80004005
// for what the provider reports), `nativeError` the server's number (18456,
// 4060, 5701, ...) or the driver's native code; `description` is the text as
// given, driver prefixes such as "[FreeTDS][SQL Server]" included. A failed
// call that left no Error is noted from its exception instead: its code in
// `number`, no native error and no SQLSTATE.
struct DatabaseMessage {
  int32_t number = 0;
  int32_t nativeError = 0;
  Text sqlState;
  Text description;
  Text source;
};

// What a statement's messages say of the connection it ran on.
enum class LinkVerdict {
  answered,   // the server answered, with success or with an error of its own
  untrusted,  // it timed out and the server answered the cancel, or the link was lost
  silent,     // it timed out and the link went with it: not even the cancel was answered
};

class ServerMessages {
 public:
  void clear();

  // Before a statement: lets go of what earlier calls left in the
  // connection's Errors (a login's own messages, ...), so that only the
  // statement's messages are read afterwards.
  static void discardEarlier(const ComRef& connection);
  // After Open or a NextRecordset step that answered `succeeded` (1/0): takes
  // the connection's Errors, in order, and clears them; after a failure that
  // left none, the failed call's exception, when it gave a description. Must
  // come straight after that call: it reads the automation layer's last error.
  void collect(const ComRef& connection, int32_t succeeded);
  // Keeps DBCC SHRINKFILE's result row when `recordset` is open on one: a
  // result with the columns CurrentSize and EstimatedPages.
  void lookForShrinkRow(const ComRef& recordset);
  // Adds messages gathered elsewhere (why no connection could be had).
  void add(const std::vector<DatabaseMessage>& more);

  // A timeout is HYT00 (or ADO's own "query timeout expired"); a lost link
  // the connection-exception class 08 or the driver's end of stream, read
  // and write failures (odbcmodel::meansConnectionLost).
  LinkVerdict linkVerdict() const;

  const std::vector<DatabaseMessage>& messages() const { return messages_; }
  bool shrinkRow(int64_t& currentPages, int64_t& estimatedPages) const;

 private:
  // Beyond this the rest is dropped: a connection that died mid-batch may
  // repeat one error on every step.
  static constexpr size_t kMaxMessages = 256;

  std::vector<DatabaseMessage> messages_;
  bool hasShrinkRow_ = false;
  int64_t currentPages_ = 0;
  int64_t estimatedPages_ = 0;
};
