/*
 * Reads a query's rows through any DatabaseOperations in the fixed call order of the tool's report
 * and listing, then closes, so the next statement starts on a released record set.
 */
#include "db_check/database_session.h"

namespace dbcheck {
namespace {

const Text kName = u"name";

FileRow currentFile(DatabaseOperations& db) {
  return {db.fieldText(kName), db.fieldInteger(u"size")};
}

}  // namespace

ReportRows readReport(DatabaseOperations& db, const Text& query) {
  ReportRows rows;
  rows.queried = db.query(query);
  db.moveFirst();
  rows.data = currentFile(db);
  db.moveNext();
  rows.log = currentFile(db);
  db.moveNext();
  // An empty name after the extra moveNext counts as no third row.
  rows.thirdRow = !db.fieldText(kName).empty();
  db.close();
  return rows;
}

Listing readListing(DatabaseOperations& db, const Text& query, const Text& database) {
  Listing listing;
  listing.queried = db.query(query);
  // On an empty result ADO refuses MoveFirst, and the name reads empty.
  db.moveFirst();
  listing.listed = listing.queried == 1 && db.fieldText(kName) == database;
  if (listing.listed) listing.recoveryModel = db.fieldText(u"recovery_model_desc");
  db.close();
  return listing;
}

}  // namespace dbcheck
