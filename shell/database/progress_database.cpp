/*
 * Each database call first shows a cue on the step's progress, then passes to the wrapped database
 * with its result unchanged; login callbacks update the count and report whether to go on.
 */
#include "shell/database/progress_database.h"

#include "odbc_db/connection.h"
#include "workflow/workflow_texts.h"

using namespace progress_texts;

Text ProgressDatabase::connectingCue(int32_t done, int32_t total) {
  // With 37 done of 100, this builds the prefix, "37/100", then the end mark.
  return Text(kConnectingPrefix) + text::decimal(done) + u"/" + text::decimal(total) +
         Text(kCueEnd);
}

int32_t ProgressDatabase::connect(const Text& server, const Text& database, const Text& user,
                                  const Text& password) {
  // The cue shows 0/kConnectCount before any login opens; loginOpened advances it.
  progress_.showProgress(connectingCue(0, rg_ShuJuKu_ODBCShuJuKu::kConnectCount));
  return database_.connect(server, database, user, password);
}

int32_t ProgressDatabase::query(const Text& statement) {
  progress_.showProgress(Text(kReadingSizes));
  return database_.query(statement);
}

int32_t ProgressDatabase::execute(const Text& statement) {
  // Only an exact text match counts; any other statement shows the cleaning cue.
  const bool restore = statement == workflow_texts::kRestoreFullRecovery;
  progress_.showProgress(Text(restore ? kRestoringFull : kCleaning));
  return database_.execute(statement);
}

bool ProgressDatabase::loginOpened(int32_t done, int32_t total) {
  progress_.showProgress(connectingCue(done, total));
  return !progress_.loginsStopped();
}
