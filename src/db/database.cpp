/*
 * Resets the failure state, charges and allocates the page cache, and turns a non-zero status into
 * the end of the program. Both checking functions lead to Report, which leaves by exception, so
 * code after a failed check does not run.
 */
#include "db/database.h"

#include "db/error_texts.h"
#include "db/key_index.h"
#include "db/record_file.h"
#include "platform/program_exit.h"

namespace db {

namespace {

// The one way a failure ends the program (see database.h).
[[noreturn]] void Report(Database& db, const std::string& fileName, int32_t record) {
  if (db.inErrorHook) throw platform::ProgramExit(db.failureExitCode);
  db.failing = true;
  const int code = db.dbStatus;  // closing files in the hook sets it anew
  if (db.reportError) db.reportError(fileName, record);
  if (db.dbErrorHook) {
    db.inErrorHook = true;
    db.dbErrorHook();
  }
  // Without a report the failure is the program's closing text.
  throw platform::ProgramExit(db.failureExitCode,
                              db.reportError ? std::string() : FailureHeading(code));
}

}  // namespace

// The flags are cleared before the cache is allocated, because that step can already report a
// failure. An installed reportError is kept and would show it.
void StartDatabase(Database& db) {
  db.dbStatus = 0;
  db.dbOk = true;
  db.dbErrorHook = nullptr;
  db.inErrorHook = false;
  db.failing = false;
  AllocatePageCache(db);
}

void AllocatePageCache(Database& db) {
  if (db.cache.Allocated()) return;
  // The memory is charged before anything is allocated, so a refusal leaves the cache unallocated.
  db.cacheCharge = platform::BudgetCharge(db.budget, kCacheMemoryBytes);
  if (!db.cacheCharge) {
    db.dbStatus = kNoCacheMemory;
    Report(db, "", 0);
  }
  db.cache.Allocate(db.budget);
  db.cacheReclaimer =
      db.budget.AddReclaimer([&db](std::size_t missing) { ReclaimPages(db, missing); }, true);
}

// The reclaimer holds a reference to this object, so it must leave the budget first; 0 means that
// none was registered.
Database::~Database() {
  if (cacheReclaimer) budget.RemoveReclaimer(cacheReclaimer);
}

void CheckDbStatus(Database& db, const RecordFile& file, int32_t record) {
  if (db.dbStatus == 0) return;
  Report(db, file.name, record);
}

void FailDb(Database& db, const RecordFile& file, int16_t code, int32_t record) {
  db.dbStatus = code;
  Report(db, file.name, record);
}

}  // namespace db
