#pragma once
// Connection strings: read by the ODBC rules, rewritten for the FreeTDS
// driver so that it connects as SQL Server's Windows driver would.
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

// The string handed to SQLDriverConnectW for ADO's Open(s, user, password):
//  - a key given twice keeps its first value (the ODBC rule);
//  - a non-empty user or password replaces UID or PWD of `s` (ADO's rule);
//  - ";Port=1433" when the server value names no port (",port") and no
//    instance ("\name") and no Port is given: FreeTDS would use port 0;
//  - ";TDS_Version=7.4" always, last, replacing any given: FreeTDS's "auto"
//    may fall back to TDS 5.0, whose login carries the password in clear.
// Values go out as FreeTDS reads them: in braces, '}' not doubled, when they
// hold ';', '{' or '}' (FreeTDS ends a braced value at the first "};" and
// never undoubles "}}"). Every added attribute is a value of its own, never
// text from outside. False when `s` does not parse or a value holds "};",
// which FreeTDS cannot be given.
bool driverConnectionString(TextView s, TextView user, TextView password, Text& out);

}  // namespace odbcmodel
