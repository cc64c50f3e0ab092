#pragma once
// Connection strings: read by the ODBC rules, written out again for the
// driver that will read them (FreeTDS also gets what it needs to connect as
// SQL Server's own driver would).
#include <vector>

#include "platform/text.h"

namespace odbcmodel {

struct ConnectionAttribute {
  Text key;    // blanks around it removed
  Text value;  // braces removed, "}}" turned back into '}'; unbraced: blanks around removed
  bool braced = false;  // the value was written in braces
};

// Splits `s` into "key=value" attributes separated by ';'. A value in braces
// may hold ';' and "}}" (one '}'). Empty attributes are skipped. False when a
// brace is never closed, text follows a closing brace, or an attribute has no
// '=' or no key.
bool parseConnectionString(TextView s, std::vector<ConnectionAttribute>& out);

// How the driver behind a connection string reads it.
enum class DriverDialect {
  // The ODBC rule, as SQL Server's own drivers read it: a braced value ends at
  // a '}' that is not doubled, and "}}" stands for one '}'.
  kStandard,
  // FreeTDS (1.3): a braced value ends at the first "};", and "}}" stays two.
  kFreeTds,
};

// Appends one attribute value as `dialect` reads it: as it is, or in braces
// when it holds ';', '{' or '}' or `braced` asks for them. Inside braces each
// '}' is doubled for the ODBC rule and left single for FreeTDS. False, with
// `out` unusable, when FreeTDS can't be given the value (it holds "};").
bool appendConnectionValue(Text& out, TextView value, DriverDialect dialect, bool braced = false);

// The same for a user name or a password, whose blanks at the ends are part of
// it: braced also when it begins or ends with one (drivers trim unbraced values).
bool appendCredentialValue(Text& out, TextView value, DriverDialect dialect);

// The string handed to SQLDriverConnectW for ADO's Open(s, user, password):
//  - a key given twice keeps its first value (the ODBC rule);
//  - a non-empty user or password replaces UID or PWD of `s` (ADO's rule),
//    written by appendCredentialValue;
//  - each value is written by appendConnectionValue, braced also when it
//    was braced in `s`.
// For FreeTDS only, so that it connects as SQL Server's own driver would:
//  - ";Port=1433" when the server value names no port (",port") and no
//    instance ("\name") and no Port is given: FreeTDS would use port 0;
//  - ";TDS_Version=7.4" always, last, replacing any given: FreeTDS's "auto"
//    may fall back to TDS 5.0, whose login carries the password in clear.
// Every added attribute is a value of its own, never text from outside.
// False when `s` does not parse, or for FreeTDS when a value holds "};",
// which it cannot be given.
bool driverConnectionString(TextView s, TextView user, TextView password, DriverDialect dialect,
                            Text& out);

// The (first) DRIVER value of `s`; empty when it names none or does not parse.
Text namedDriver(TextView s);

}  // namespace odbcmodel
