#pragma once
// The database operations the workflow needs: one connection and the one
// record set that runs every query and batch on it. OdbcDatabase forwards them
// to the window's rg_ShuJuKu_ODBCShuJuKu and rg_ShuJuKu_ODBCJiLuJi; unit tests
// use a fake. Outcomes are 1 or 0, as the database classes answer them.
#include <cstdint>
#include <vector>

#include "platform/text.h"

// One message the server or the driver gave for a call: the server's own
// number (18456, 4060, 9008, 5701, ...; the driver's native code when the
// server said nothing), its SQLSTATE ("28000", "01000", "HYT00", ...) and its
// text as given, driver prefixes such as "[FreeTDS][SQL Server]" included.
struct ServerMessage {
  int32_t number = 0;
  Text sqlState;
  Text text;
};

class DatabaseOperations {
 public:
  virtual ~DatabaseOperations() = default;

  virtual int32_t connect(const Text& server, const Text& database, const Text& user,
                          const Text& password) = 0;
  virtual int32_t query(const Text& statement) = 0;
  virtual int32_t execute(const Text& statement) = 0;
  virtual int32_t close() = 0;
  virtual int32_t moveFirst() = 0;
  virtual int32_t moveNext() = 0;
  // The named column of the current row; empty text and 0 without a row.
  virtual Text fieldText(const Text& name) = 0;
  virtual int64_t fieldInteger(const Text& name) = 0;
  // The messages of the last connect, query or execute, informational ones
  // included, in the order they came; each of those calls starts a new list.
  virtual std::vector<ServerMessage> lastMessages() = 0;
  // DBCC SHRINKFILE's result row from the last execute (the columns
  // CurrentSize and EstimatedPages, in 8 KB pages); false when none came.
  virtual bool lastShrinkRow(int64_t& currentPages, int64_t& estimatedPages) = 0;
};
