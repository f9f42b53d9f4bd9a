#pragma once
// Key index: text keys of up to K characters (K = 1..37) mapped to record
// numbers of a data file, kept in a B-tree of order 12 whose pages are the
// records of an index file (a record file, see record_file.h). Keys are CP437
// byte strings compared byte by byte as unsigned values, a prefix before the
// longer key; they are unique within an index.
//
// Index file: a record file with record length S = 24*K + 221 (1109 for
// K = 37). Its header's rootPage is the root page, 0 for an empty index.
// Every other live record is a page; freed pages are on the free chain.
//
// Page record and item: see page_format.h.
//
// Tree invariants (see CheckIndexIntegrity): every page but the root holds
// 12..24 items, the root 1..24; all leaves at the same depth; keys ascend
// within a page and lie between the separators of the parent; a page is
// reached from exactly one parent link and is not on the free chain.
//
// Depth: a position is a path of at most 5 steps from the root. A sixth
// level is needed only beyond 742 584 keys (2 * 13^5 - 2). An insert that would give the tree a
// sixth level is refused before anything changes: code 1006 ends the program
// through the error report, and the files stay as they were. A tree read
// from disk that is deeper than 5 levels (or loops back into itself) is
// damaged: code 100.
//
// Pages are written late: a changed page stays in the shared cache until its
// slot is needed, its buffer goes back to the memory budget or the index is
// closed; the root reaches the header at close. Before an insert changes a page, the pages a split
// can need are reserved on disk (ReserveRecords), so a full disk ends the program with 101 while
// every page is still whole, and closing the files afterwards needs no new disk space. A
// reservation writes up to 15 more pages in the same write for the splits to come; close cuts
// those not used (after a kill they stay at the end of the file, pages of no tree).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/page_cache.h"
#include "db/page_format.h"
#include "db/record_file.h"

namespace db {

constexpr int kMaxLevels = 5;

struct PathStep {
  int32_t page = 0;
  int32_t item = 0;
};

struct KeyIndex {
  // Pages are stored through the file's mapping where they lie inside it
  // (no system call per page): a kill in the middle of one can leave it part
  // old, part new, which the check names and the rebuild makes anew with
  // the whole index, as it does after any kill that leaves pages unwritten.
  explicit KeyIndex(Database& db) : file(db) { file.file.StoreThroughMapping(true); }
  // An index dropped without CloseIndex loses its unwritten pages, as after
  // a program stop.
  ~KeyIndex();
  KeyIndex(const KeyIndex&) = delete;
  KeyIndex& operator=(const KeyIndex&) = delete;

  RecordFile file;
  uint8_t keyLength = 0;
  int32_t root = 0;
  int32_t pathLength = 0;  // 0: no position
  std::array<PathStep, kMaxLevels> path{};
  // The way down ReserveForInsert found for its key (page and item below the
  // key on every level), used by InsertReservedEntry; -1: none.
  int32_t reservedDepth = -1;
  std::array<PathStep, kMaxLevels> reservedPath{};
};

// K must lie in 1..37 (1002 otherwise). Every key argument is cut to K
// characters before use; after LookupKey,
// SeekAtLeast, NextEntry and PreviousEntry it holds the key found. The
// result is `dbOk`.
void CreateIndex(KeyIndex& x, std::string_view name, int keyLength);
// dbOk false (no report) when the file cannot be opened.
void OpenIndex(KeyIndex& x, std::string_view name, int keyLength,
               Access access = Access::kReadWrite);
void CloseIndex(KeyIndex& x);
bool LookupKey(KeyIndex& x, int32_t& dataRef, std::string& key);
bool SeekAtLeast(KeyIndex& x, int32_t& dataRef, std::string& key);
bool NextEntry(KeyIndex& x, int32_t& dataRef, std::string& key);
bool PreviousEntry(KeyIndex& x, int32_t& dataRef, std::string& key);
bool InsertEntry(KeyIndex& x, int32_t dataRef, std::string& key);
bool RemoveEntry(KeyIndex& x, int32_t& dataRef, std::string& key);
// RemoveEntry that calls `found` with the key's data reference as soon as the
// key is found, before any page changes (the keyed table frees the data
// record there, so a delete descends the tree once).
bool RemoveEntry(KeyIndex& x, int32_t& dataRef, std::string& key,
                 const std::function<void(int32_t)>& found);
void RewindIndex(KeyIndex& x);
// The data reference NextEntry will give when it stays on the same page of
// the index (0 otherwise or when that page is not cached); reads nothing.
int32_t FollowingDataRef(const KeyIndex& x);

// Reserves on disk the pages an insert of `key` can need and refuses a
// sixth level (1006). False when the key is present (nothing reserved).
// InsertEntry does this itself; the keyed table calls it before it stores
// the data record, so that a full disk leaves no record without its key.
bool ReserveForInsert(KeyIndex& x, std::string_view key);
// InsertEntry right after ReserveForInsert returned true for the same key,
// with nothing changed in the index in between: neither the reservation nor
// the search is made again.
bool InsertReservedEntry(KeyIndex& x, int32_t dataRef, std::string& key);

// Gives page buffers beyond the first 12 back to the memory budget until
// `missing` bytes are free (or none is left to give), least recently used
// first; the budget's reclaimer for the page cache.
void ReclaimPages(Database& db, std::size_t missing);

// Byte order of keys: -1, 0, +1.
int CompareKeys(std::string_view a, std::string_view b);

}  // namespace db
