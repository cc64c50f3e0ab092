#pragma once
// The database operations the workflow needs: one connection and the one
// record set that runs every query and batch on it. OdbcDatabase forwards them
// to the window's rg_ShuJuKu_ODBCShuJuKu and rg_ShuJuKu_ODBCJiLuJi; unit tests
// use a fake. Outcomes are 1 or 0, as the database classes answer them.
#include <cstdint>

#include "platform/text.h"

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
};
