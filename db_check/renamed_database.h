#pragma once
// The workflow's own reading code (the diagnosis queries of workflow_texts.h) run on the
// scratch database: every statement goes on with the tool's database name replaced by the
// scratch database's (withDatabase, as scratch_texts does for the batch); everything else
// is forwarded as it is.
#include <utility>

#include "platform/text.h"
#include "workflow/database_operations.h"

namespace dbcheck {

class RenamedDatabase final : public DatabaseOperations {
 public:
  RenamedDatabase(DatabaseOperations& database, Text scratch)
      : database_(database), scratch_(std::move(scratch)) {}

  int32_t connect(const Text& server, const Text& database, const Text& user,
                  const Text& password) override;
  int32_t query(const Text& statement) override;
  int32_t execute(const Text& statement) override;
  int32_t close() override { return database_.close(); }
  int32_t moveFirst() override { return database_.moveFirst(); }
  int32_t moveNext() override { return database_.moveNext(); }
  Text fieldText(const Text& name) override { return database_.fieldText(name); }
  int64_t fieldInteger(const Text& name) override { return database_.fieldInteger(name); }
  std::vector<ServerMessage> lastMessages() override { return database_.lastMessages(); }
  bool lastShrinkRow(int64_t& currentPages, int64_t& estimatedPages) override {
    return database_.lastShrinkRow(currentPages, estimatedPages);
  }

 private:
  DatabaseOperations& database_;
  Text scratch_;
};

}  // namespace dbcheck
