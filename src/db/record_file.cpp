#include "db/record_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "db/database.h"
#include "db/record_header.h"

namespace db {

namespace {

void ClearHandle(RecordFile& f, std::string_view name, int length) {
  f.file.Abandon();
  f.file.UseFiles(f.db->files ? *f.db->files : platform::SystemFiles());
  f.firstFree = f.freeCount = f.rootPage = 0;
  f.recordLength = uint16_t(length);
  f.recordCount = 0;
  f.physicalCount = 0;
  f.readOnly = false;
  f.name = std::string(name.substr(0, kMaxFileName));
}

void CheckDataLength(RecordFile& f, int length) {
  Database& db = *f.db;
  if (length > kMaxDataRecordLength) db.dbStatus = kRecordTooLong;
  if (length < kMinRecordLength) db.dbStatus = kRecordTooShort;
  CheckDbStatus(db, f, 0);
}

// The zeros one reservation writes at most: 16 of the largest records.
constexpr std::size_t kReserveBytes = 16 * kWorkBufferBytes;

uint64_t Offset(const RecordFile& f, int32_t r) {
  return uint64_t(r) * f.recordLength;
}

// Walks the free chain once: it must hold exactly freeCount records inside
// the file and end with -1. A loop shows as a chain longer than freeCount.
void CheckFreeChain(RecordFile& f) {
  Database& db = *f.db;
  if (f.freeCount < 0 || f.freeCount > f.recordCount - 1) FailDb(db, f, kReadFailed, 0);
  int32_t r = f.firstFree;
  for (int32_t n = 0; n < f.freeCount; ++n) {
    if (r < 1 || r >= f.recordCount) FailDb(db, f, kReadFailed, r);
    ReadRecord(f, r, db.workBuffer.data());
    r = DecodeFreeLink(db.workBuffer.data());
  }
  if (r != -1) FailDb(db, f, kReadFailed, r);
}

}  // namespace

int CreateFileOnly(RecordFile& f, std::string_view name, int length) {
  ClearHandle(f, name, length);
  return f.file.Create(f.name);
}

int OpenFileOnly(RecordFile& f, std::string_view name, int length, Access access) {
  ClearHandle(f, name, length);
  f.readOnly = access == Access::kReadOnly;
  return f.readOnly ? f.file.OpenReadOnly(f.name) : f.file.Open(f.name);
}

namespace {
// The header record from the handle's copies, written as record 0.
void WriteHeader(RecordFile& f) {
  Database& db = *f.db;
  std::fill(db.workBuffer.begin(), db.workBuffer.end(), 0);
  RecordHeader{f.firstFree, f.freeCount, f.rootPage, f.recordLength}.Encode(db.workBuffer.data());
  WriteRecord(f, 0, db.workBuffer.data());
}
}  // namespace

void WriteNewHeader(RecordFile& f) {
  f.firstFree = -1;
  f.freeCount = 0;
  f.rootPage = 0;
  f.recordCount = 1;
  f.physicalCount = 0;
  WriteHeader(f);
}

void ReadHeader(RecordFile& f, int16_t mismatchCode) {
  Database& db = *f.db;
  const uint16_t length = f.recordLength;
  f.physicalCount = int32_t(std::min<uint64_t>(f.file.Size() / length, INT32_MAX));
  f.recordCount = f.physicalCount;
  // The 14 header bytes decide first, so that a file of another record
  // length is named as such even when it is shorter than one of our records.
  int code = 0;
  std::fill(db.workBuffer.begin(), db.workBuffer.end(), 0);
  std::size_t got = f.file.ReadAt(0, db.workBuffer.data(), length, code);
  if (got < std::size_t(kHeaderBytes)) FailDb(db, f, kReadFailed, 0);
  const RecordHeader h = RecordHeader::Decode(db.workBuffer.data());
  f.firstFree = h.firstFree;
  f.freeCount = h.freeCount;
  f.rootPage = h.rootPage;
  if (h.recordLength != length) {
    f.recordLength = h.recordLength;
    FailDb(db, f, mismatchCode, 0);
  }
  if (got < length) FailDb(db, f, kReadFailed, 0);
  CheckFreeChain(f);
}

void CreateRecordFile(RecordFile& f, std::string_view name, int length) {
  Database& db = *f.db;
  db.dbStatus = 0;
  if (CreateFileOnly(f, name, length) != 0) {
    db.dbOk = false;
    return;
  }
  db.dbOk = true;
  CheckDataLength(f, length);
  WriteNewHeader(f);
  db.dbOk = true;
}

void OpenRecordFile(RecordFile& f, std::string_view name, int length, Access access) {
  Database& db = *f.db;
  int code = OpenFileOnly(f, name, length, access);
  db.dbStatus = int16_t(code);
  db.dbOk = code == 0;
  if (!db.dbOk) return;
  CheckDataLength(f, length);
  ReadHeader(f, kLengthMismatch);
}

void CloseRecordFile(RecordFile& f) {
  if (!f.IsOpen()) return;
  Database& db = *f.db;
  if (f.readOnly) {
    f.file.Abandon();
    return;
  }
  WriteHeader(f);
  // Records reserved for an operation that never came are not kept.
  if (f.physicalCount > f.recordCount) {
    db.dbStatus = int16_t(f.file.Truncate(uint64_t(f.recordCount) * f.recordLength));
    CheckDbStatus(db, f, 0);
    f.physicalCount = f.recordCount;
  }
  db.dbStatus = int16_t(f.file.Close());
  CheckDbStatus(db, f, 0);
}

void AbandonRecordFile(RecordFile& f) {
  f.file.Abandon();
}

void ReadRecord(RecordFile& f, int32_t r, void* destination) {
  Database& db = *f.db;
  if (r < 0 || r >= f.recordCount) FailDb(db, f, kReadFailed, r);
  int code = 0;
  std::size_t got = f.file.ReadAt(Offset(f, r), destination, f.recordLength, code);
  // A read error and a record beyond the end are both "nothing transferred".
  if (got != f.recordLength) FailDb(db, f, kReadFailed, r);
}

void WriteRecord(RecordFile& f, int32_t r, const void* source) {
  Database& db = *f.db;
  if (r < 0 || r >= f.recordCount) FailDb(db, f, kReadFailed, r);
  if (f.readOnly) FailDb(db, f, kWriteFailed, r);
  int code = 0;
  std::size_t put = f.file.WriteAt(Offset(f, r), source, f.recordLength, code);
  if (put != f.recordLength) FailDb(db, f, kWriteFailed, r);
  if (r >= f.physicalCount) f.physicalCount = r + 1;
}

int32_t AllocateRecord(RecordFile& f) {
  Database& db = *f.db;
  if (f.firstFree == -1) {
    if (f.freeCount != 0) FailDb(db, f, kReadFailed, 0);
    if (f.recordCount == INT32_MAX) FailDb(db, f, kWriteFailed, f.recordCount);
    return f.recordCount++;
  }
  const int32_t r = f.firstFree;
  if (r < 1 || r >= f.recordCount || f.freeCount <= 0) FailDb(db, f, kReadFailed, r);
  ReadRecord(f, r, db.workBuffer.data());
  const int32_t next = DecodeFreeLink(db.workBuffer.data());
  // The chain and its count must end together; anything else is a loop or
  // a damaged header, and following it would hand out a live record.
  if ((next == -1) != (f.freeCount == 1)) FailDb(db, f, kReadFailed, r);
  if (next != -1 && (next < 1 || next >= f.recordCount)) FailDb(db, f, kReadFailed, r);
  f.firstFree = next;
  --f.freeCount;
  return r;
}

int32_t AddRecord(RecordFile& f, const void* source) {
  int32_t r = AllocateRecord(f);
  WriteRecord(f, r, source);
  return r;
}

void FreeRecord(RecordFile& f, int32_t r) {
  Database& db = *f.db;
  if (r < 1 || r >= f.recordCount) FailDb(db, f, kReadFailed, r);
  EncodeFreeRecord(db.workBuffer.data(), f.recordLength, f.firstFree);
  WriteRecord(f, r, db.workBuffer.data());
  f.firstFree = r;
  ++f.freeCount;
}

int32_t UsedRecordCount(const RecordFile& f) {
  return f.recordCount - f.freeCount - 1;
}

void ReserveRecords(RecordFile& f, int32_t n, int32_t ahead) {
  Database& db = *f.db;
  const int32_t fromEnd = n - std::min(n, std::max(f.freeCount, 0));
  const int64_t needed = int64_t(f.recordCount) + fromEnd;
  if (needed > INT32_MAX) FailDb(db, f, kWriteFailed, f.recordCount);
  if (f.physicalCount >= needed) return;
  if (f.readOnly) FailDb(db, f, kWriteFailed, f.physicalCount);
  // One write for the needed records and those ahead. A short write is
  // taken back by the file (RecordIo::WriteAt), so it counts nothing: the
  // needed records are then written one at a time, as without the ones
  // ahead.
  static constexpr std::array<uint8_t, kReserveBytes> kZeros{};
  const int64_t wanted = std::min<int64_t>(needed + std::max(ahead, 0), INT32_MAX);
  const int64_t fit = int64_t(kZeros.size() / f.recordLength);
  const int64_t count = std::min(wanted - f.physicalCount, fit);
  if (count > 1) {
    int code = 0;
    const std::size_t bytes = std::size_t(count) * f.recordLength;
    if (f.file.WriteAt(Offset(f, f.physicalCount), kZeros.data(), bytes, code) == bytes)
      f.physicalCount += int32_t(count);
  }
  std::fill(db.workBuffer.begin(), db.workBuffer.end(), 0);
  while (f.physicalCount < needed) {
    int code = 0;
    std::size_t put =
        f.file.WriteAt(Offset(f, f.physicalCount), db.workBuffer.data(), f.recordLength, code);
    if (put != f.recordLength) FailDb(db, f, kWriteFailed, f.physicalCount);
    ++f.physicalCount;
  }
}

}  // namespace db
