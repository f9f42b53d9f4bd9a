#pragma once
// Record file: fixed-length records in a plain file, numbered from 0, record
// 0 being the header, deleted records recycled through a chain of free
// records (the one freed last is reused first). Both the card data file
// (512-byte cards) and every key index file (pages) are record files.
//
// File layout, L = record length, all integers little-endian:
//
//   OFFSET       SIZE   DESCRIPTION
//   0            L      record 0, the header (below)
//   n*L          L      record n >= 1: a live record (caller's bytes) or a
//                       free record
//
// Header record and free record: see record_header.h.
//
// The record count is the file length divided by L (the header included).
// The header reaches the disk only at create and close; in between its
// fields live in the handle.
//
// Invariants (see CheckRecordFileIntegrity): 1 <= recordCount; the free
// chain holds exactly freeCount distinct records, all in 1..recordCount-1,
// and ends with -1; used records = recordCount - freeCount - 1.
//
// Beyond the classic behaviour, for the sake of damaged files and full
// disks:
// - open walks the free chain once and ends with code 100 when it loops,
//   leaves the file or disagrees with freeCount, so that a broken chain can
//   never hand out a live record;
// - ReserveRecords writes the records a following operation will need past
//   the end before that operation changes anything, so a full disk stops
//   the program before a structure is half changed; close cuts reserved
//   records that were not used.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/record_header.h"
#include "platform/record_io.h"

namespace db {

struct Database;

constexpr int kMaxDataRecordLength = 512;
constexpr int kMinRecordLength = 14;
constexpr std::size_t kMaxFileName = 66;

// Read-only files are opened without write access and closed without
// writing their header: nothing on disk changes.
enum class Access { kReadWrite, kReadOnly };

struct RecordFile {
  explicit RecordFile(Database& database) : db(&database) {}
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  Database* db;
  platform::RecordIo file;
  int32_t firstFree = 0;
  int32_t freeCount = 0;
  int32_t rootPage = 0;
  uint16_t recordLength = 0;
  int32_t recordCount = 0;
  // The name as given, cut to 66 characters (CP437).
  std::string name;
  // Whole records on disk, reserved ones included (>= recordCount - 1).
  int32_t physicalCount = 0;
  bool readOnly = false;

  bool IsOpen() const { return file.IsOpen(); }
};

// dbOk false (dbStatus untouched, no report) when the file cannot be created.
void CreateRecordFile(RecordFile& f, std::string_view name, int length);
// dbOk false (dbStatus = system code, no report) when it cannot be opened.
void OpenRecordFile(RecordFile& f, std::string_view name, int length,
                    Access access = Access::kReadWrite);
void CloseRecordFile(RecordFile& f);
void ReadRecord(RecordFile& f, int32_t r, void* destination);
void WriteRecord(RecordFile& f, int32_t r, const void* source);
int32_t AllocateRecord(RecordFile& f);
int32_t AddRecord(RecordFile& f, const void* source);
void FreeRecord(RecordFile& f, int32_t r);
int32_t UsedRecordCount(const RecordFile& f);

// Makes sure the next n allocations find their records on disk already:
// writes zero records past the end as far as the free chain does not cover
// them. Code 101 (and nothing else changed) when the disk is full. When it
// has to write, it writes up to `ahead` more records in the same write, as
// far as the disk takes them, so that a run of inserts does not make one
// system call per new page; only the n records are required.
void ReserveRecords(RecordFile& f, int32_t n, int32_t ahead = 0);

// The steps the key index shares (it skips the data-file length limits):
// create or open the file only (result: 0 or the system code; the handle is
// cleared first), write the header of an empty file, read and check the
// header (`mismatchCode` when its record length is not `length`).
int CreateFileOnly(RecordFile& f, std::string_view name, int length);
int OpenFileOnly(RecordFile& f, std::string_view name, int length, Access access);
void WriteNewHeader(RecordFile& f);
void ReadHeader(RecordFile& f, int16_t mismatchCode);

// Closes the file without writing its header (a half-opened table).
void AbandonRecordFile(RecordFile& f);

}  // namespace db
