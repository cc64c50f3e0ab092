#pragma once
// Which way the driver behind a connection string reads it: FreeTDS's, or the
// ODBC rule of every other driver (SQL Server's own drivers among them). The
// build platform can't tell: under Wine the Windows build reaches the host's
// FreeTDS through Wine's odbc32, so the driver manager is asked.
#include "odbc_db/odbc_model/connection_string.h"
#include "platform/text.h"

namespace odbcmodel {

// FreeTDS when the DRIVER that `connectionString` names is registered with
// FreeTDS's library, or is that library's own path; the ODBC rule otherwise:
// for other drivers, for a driver the driver manager does not know, and for
// a DSN, which carries its driver's settings itself. The driver manager is
// asked once per driver name and process, so a driver registered anew while
// the program runs is seen after a restart.
DriverDialect dialectOfDriver(TextView connectionString);

// A driver's file is FreeTDS's ODBC library (libtdsodbc.so, tdsodbc.dll, ...).
bool isFreeTdsLibrary(TextView path);

// A driver's attributes as SQLDrivers lists them ("key=value" pairs, each
// ended by a NUL) register FreeTDS's library as its Driver.
bool attributesNameFreeTds(TextView attributes);

}  // namespace odbcmodel
