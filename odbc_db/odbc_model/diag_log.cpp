/*
 * Collects the diagnostic records of one operation. It stores only up to a cap and counts the
 * rest, and keeps two flags that later records never clear. describe turns the stored records into
 * text lines.
 */
#include "odbc_db/odbc_model/diag_log.h"

namespace odbcmodel {

bool meansConnectionLost(const std::string& sqlState, int32_t nativeError) {
  // rfind at position 0 tests for the "08" prefix.
  if (sqlState.rfind("08", 0) == 0) return true;
  return nativeError == 20017 || nativeError == 20004 || nativeError == 20006;
}

void DiagLog::clear() {
  records_.clear();
  dropped_ = 0;
  connectionLost_ = false;
  timedOut_ = false;
}

void DiagLog::add(DiagRecord record) {
  // Flags are set before the cap check, so even a dropped record still marks the log.
  if (meansConnectionLost(record.sqlState, record.nativeError)) connectionLost_ = true;
  if (record.sqlState == "HYT00") timedOut_ = true;
  if (records_.size() >= kMaxRecords) {
    ++dropped_;
    return;
  }
  records_.push_back(std::move(record));
}

Text DiagLog::describe() const {
  Text out;
  for (const DiagRecord& r : records_) {
    out += text::fromUtf8(r.call);
    out += u' ';
    out += text::decimal(r.returnCode);
    out += u' ';
    out += text::fromUtf8(r.sqlState.empty() ? std::string("-----") : r.sqlState);
    out += u' ';
    out += text::decimal(r.nativeError);
    out += u' ';
    out += r.message;
    out += u'\n';
  }
  if (dropped_ > 0) out += u"... " + text::decimal(static_cast<int64_t>(dropped_)) + u" more\n";
  return out;
}

}  // namespace odbcmodel
