#pragma once
// The header record (record 0) of every record file, and the link of a free
// record: the one place that knows their bytes. The record file, the
// integrity checker and the card-file repair all read and write them here.
//
//   OFFSET  SIZE   DESCRIPTION
//   0       4      firstFree: first record of the free chain, -1 when empty
//   4       4      freeCount: number of records in the free chain
//   8       4      rootPage: 0 in a data file; the root page of an index
//   12      2      recordLength: L
//   14      L-14   zero
//
// Free record: bytes 0..3 the next record of the chain (-1 at its end), the
// rest zero. All integers little-endian.
#include <cstddef>
#include <cstdint>

#include "db/le.h"

namespace db {

constexpr int kHeaderBytes = 14;

namespace header {
constexpr std::size_t kFirstFree = 0;
constexpr std::size_t kFreeCount = 4;
constexpr std::size_t kRootPage = 8;
constexpr std::size_t kRecordLength = 12;
}  // namespace header
constexpr std::size_t kFreeLink = 0;

struct RecordHeader {
  int32_t firstFree = -1;
  int32_t freeCount = 0;
  int32_t rootPage = 0;
  uint16_t recordLength = 0;

  // Reads the 14 header bytes.
  static RecordHeader Decode(const uint8_t* bytes) {
    RecordHeader h;
    h.firstFree = GetI32(bytes + header::kFirstFree);
    h.freeCount = GetI32(bytes + header::kFreeCount);
    h.rootPage = GetI32(bytes + header::kRootPage);
    h.recordLength = GetU16(bytes + header::kRecordLength);
    return h;
  }
  // Writes the whole header record of `recordLength` bytes (zeros after the
  // fields).
  void Encode(uint8_t* record) const {
    for (std::size_t i = 0; i < recordLength; ++i) record[i] = 0;
    PutI32(record + header::kFirstFree, firstFree);
    PutI32(record + header::kFreeCount, freeCount);
    PutI32(record + header::kRootPage, rootPage);
    PutU16(record + header::kRecordLength, recordLength);
  }
};

// A free record of `length` bytes linking to `next`.
inline void EncodeFreeRecord(uint8_t* record, std::size_t length, int32_t next) {
  for (std::size_t i = 0; i < length; ++i) record[i] = 0;
  PutI32(record + kFreeLink, next);
}
inline int32_t DecodeFreeLink(const uint8_t* record) {
  return GetI32(record + kFreeLink);
}

}  // namespace db
