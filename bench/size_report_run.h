#pragma once
// The size report exactly as the window runs it after connecting
// (LogCleanupWorkflow::reportSizes over OdbcDatabase: the sysfiles query,
// moveFirst, moveNext, four field reads, close), its lines kept in memory
// instead of the list control.
#include <memory>

class rg_ShuJuKu_ODBCShuJuKu;

namespace bench {

class SizeReportRun {
 public:
  explicit SizeReportRun(rg_ShuJuKu_ODBCShuJuKu& db);
  ~SizeReportRun();
  SizeReportRun(const SizeReportRun&) = delete;
  SizeReportRun& operator=(const SizeReportRun&) = delete;

  // One report; false unless it named both files (a failed query shows the
  // labels without names, which would time nothing worth timing).
  bool run();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace bench
