/*
 * Builds the two connection strings for a target, and warms each connection path up by opening one
 * connection and letting it go.
 */
#include "target.h"

#include "odbc_db/automation/automation.h"
#include "odbc_db/connection.h"
#include "odbc_db/odbc_model/connection_string.h"
#include "odbc_db/odbc_model/driver_dialect.h"
#include "raw_connections.h"

namespace bench {

Text Target::poolString() const {
  return rg_ShuJuKu_ODBCShuJuKu::buildConnectionString(server, database, user, password);
}

Text Target::driverString() const {
  Text out;
  const Text pool = poolString();
  // The driver string is derived from the pool string through the object model's own conversion,
  // with empty user and password arguments and the dialect found in the pool string.
  odbcmodel::driverConnectionString(pool, u"", u"", odbcmodel::dialectOfDriver(pool), out);
  return out;
}

void warmUpStack(const Target& t) {
  ComRef c;
  automation::createObject(u"ADODB.Connection", c);
  automation::callMethod(c, u"Open",
                         {FieldValue::text(t.poolString()), FieldValue::text(u""),
                          FieldValue::text(u""), FieldValue::int32(-1)});
  automation::callMethod(c, u"Close", {});
}

void warmUpRaw(const Target& t) {
  RawConnections raw;
  // The result is ignored. raw's destructor disconnects whatever opened when raw leaves scope.
  raw.open(t.driverString(), 1);
}

}  // namespace bench
