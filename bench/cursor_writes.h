#pragma once
// The CursorLocation writes of connect, timed apart from the opens.
#include "measure.h"
#include "target.h"

class rg_ShuJuKu_ODBCShuJuKu;

namespace bench {

struct CursorWrites {
  int writes = 0;          // CursorLocation writes made (5050 for 100 connections)
  double wallMs = 0;       // their time on the wall clock (see measure.h on CPU time)
  double wholeWallMs = 0;  // the whole replay: opens and writes
};

// connect, replayed step by step on an empty pool: each of the 100
// connections created and opened by openPooled as connect does, but with the
// client-cursor flag off, then the pool's applyClientCursor called by hand and
// timed alone. The rotations run over pools of 1, 2, ..., 100, interleaved
// with the opens, as inside connect. False when a connection failed to open.
bool replayConnect(rg_ShuJuKu_ODBCShuJuKu& db, const Target& t, int connections, CursorWrites& out);

// `rotations` calls of applyClientCursor on the pool as it stands, timed
// together: the writes in a hot loop, with no opens between them.
CursorWrites rotateRepeatedly(rg_ShuJuKu_ODBCShuJuKu& db, int rotations);

}  // namespace bench
