#pragma once
// The state of the record database for one run of the program: the failure
// code and success flag of the last operation, the page cache shared by all
// open key indexes, the work buffer, the error hook of the address card file
// and the way a failure is reported. One `Database` is owned by the program;
// every record file, key index and keyed table is bound to it.
//
// File failures never return to the caller: every operation runs
// CheckDbStatus after each system call, and a code other than 0 ends the
// program in one sequence, the same for the program and for kittwerk:
//   1. a failure while the hook runs ends at once, showing nothing more;
//   2. `reportError` shows the failure (the program's window, kittwerk's
//      standard error);
//   3. `dbErrorHook` runs once (`inErrorHook` set): the card files close;
//   4. platform::ProgramExit with `failureExitCode` (and, when nothing was
//      shown, the failure's heading as the closing text).
// A missing or duplicate key is a result (`dbOk` false), not a failure.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "db/page_cache.h"
#include "platform/files.h"
#include "platform/memory_budget.h"

namespace db {

// Failure codes of the database itself; any other non-zero code is the DOS
// error number of a failed create, open or close.
enum DbCode : int16_t {
  kTooManyOpenFiles = 4,
  kReadFailed = 100,         // a record read transferred nothing, or a file's
                             // structure is broken (the "Kittwerk" advice)
  kWriteFailed = 101,        // a record write transferred nothing (disk full)
  kRecordTooLong = 1000,     // data record length above 512
  kRecordTooShort = 1001,    // data record length below 14
  kKeyTooLong = 1002,        // index key length above 37
  kLengthMismatch = 1003,    // data file opened with another record length
  kPageSizeMismatch = 1004,  // index opened with another key length
  kNoCacheMemory = 1005,     // the page cache does not fit the memory budget
  kIndexFull = 1006,         // a key index would need a sixth level
};

// The work buffer holds the largest index page; with the first 12 cache
// slots and their use order it makes up the memory charged at start. Later
// slots are charged as the cache takes them (page_cache.h).
constexpr std::size_t kWorkBufferBytes = 1118;
constexpr std::size_t kCacheMemoryBytes =
    kCacheSlots * kWorkBufferBytes + kWorkBufferBytes + 2 * kCacheSlots;
static_assert(kCacheMemoryBytes == 14558);

struct RecordFile;

struct Database {
  explicit Database(platform::MemoryBudget& memory) : budget(memory) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  int16_t dbStatus = 0;
  bool dbOk = true;
  // Set while a failure is being reported: pages are no longer written to
  // make room in memory.
  bool failing = false;
  // Set by the address card file: closes its files before the program ends.
  std::function<void()> dbErrorHook;
  bool inErrorHook = false;
  // The data record number found or stored by the last keyed-table operation.
  int32_t lastDataRef = 0;

  // Shows the failure of `dbStatus` and returns (see the sequence above).
  std::function<void(const std::string& fileName, int32_t record)> reportError;
  // The exit code of the end after a failure: 0 for the program (as the DOS
  // program ended), kittwerk's "cannot run" for the tool.
  int failureExitCode = 0;

  // The file system of every record file opened from now on; none: the
  // real one (a test double injects failures here).
  platform::Files* files = nullptr;

  PageCache cache;
  std::array<uint8_t, kWorkBufferBytes> workBuffer{};
  platform::MemoryBudget& budget;
  platform::BudgetCharge cacheCharge;
  int cacheReclaimer = 0;
};

// Program start: status 0, success flag set, no hook, then the page cache is
// allocated. Code 1005 (through the report) when its memory does not fit.
void StartDatabase(Database& db);
// Allocates the page cache unless it is there (1005 when it does not fit).
void AllocatePageCache(Database& db);

// The error check after a system call: returns when `dbStatus` is 0,
// otherwise reports the failure for the file and record concerned and ends
// the program (never returns then).
void CheckDbStatus(Database& db, const RecordFile& file, int32_t record);
// Sets `dbStatus` to `code` and runs the check: ends the program.
[[noreturn]] void FailDb(Database& db, const RecordFile& file, int16_t code, int32_t record);

}  // namespace db
