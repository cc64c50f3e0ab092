#include <new>

#include "odbc_db/automation/automation_backend.h"
#include "odbc_db/odbc_model/ado_connection.h"
#include "odbc_db/odbc_model/ado_recordset.h"
#include "platform/ascii_case.h"

namespace automation {
namespace {

// ProgIDs are matched without regard to case, as COM does ("ADODB.recordset").
bool sameProgId(TextView a, TextView b) { return text::equalsIgnoringAsciiCase(a, b); }

}  // namespace

int32_t createOdbcObject(TextView progId, ComRef& out) {
  out.clear();
  IDispatch* object = nullptr;
  if (sameProgId(progId, u"ADODB.Connection")) {
    object = new (std::nothrow) odbcmodel::AdoConnection();
  } else if (sameProgId(progId, u"ADODB.Recordset")) {
    object = new (std::nothrow) odbcmodel::AdoRecordset();
  }
  if (object == nullptr) return 0;
  out.attach(object);  // takes over the creator's reference
  return 1;
}

}  // namespace automation
