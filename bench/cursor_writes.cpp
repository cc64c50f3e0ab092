/*
 * Times the pool's applyClientCursor apart from the opens around it: replayConnect grows a pool by
 * one openPooled connection at a time and times each rotation after it, while rotateRepeatedly
 * repeats the rotation on a pool as it stands. Both count one write per pooled connection per
 * rotation.
 */
#include "cursor_writes.h"

#include "odbc_db/automation/automation.h"
#include "odbc_db/connection.h"

namespace bench {

bool replayConnect(rg_ShuJuKu_ODBCShuJuKu& db, const Target& t, int connections,
                   CursorWrites& out) {
  out = {};
  const auto start = Clock::now();
  const Text s = t.poolString();
  for (int i = 0; i < connections; ++i) {
    ComRef ado;
    if (automation::createObject(u"ADODB.Connection", ado) == 0) return false;
    if (db.openPooled(s, Text(), Text(), 0, 0, ado) == 0) return false;
    // Read after the open, so opens 1 to 100 add 1 + 2 + … + 100 = 5050 writes.
    const int pooled = db.pooledCount();
    const auto writesStart = Clock::now();
    db.applyClientCursor();
    out.wallMs += millisecondsSince(writesStart);
    out.writes += pooled;
  }
  out.wholeWallMs = millisecondsSince(start);
  return true;
}

CursorWrites rotateRepeatedly(rg_ShuJuKu_ODBCShuJuKu& db, int rotations) {
  CursorWrites out;
  const auto start = Clock::now();
  for (int i = 0; i < rotations; ++i) db.applyClientCursor();
  out.wallMs = out.wholeWallMs = millisecondsSince(start);
  out.writes = rotations * db.pooledCount();
  return out;
}

}  // namespace bench
