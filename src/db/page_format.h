#pragma once
// Index page records on disk: the one encoder and decoder of their bytes,
// shared by the key index and the integrity checker.
//
// Page record (K = key length, all integers little-endian):
//
//   OFFSET             SIZE   DESCRIPTION
//   0                  1      itemCount, 1..24
//   1                  4      leftChild: page with the keys below item 1; 0 in a leaf
//   5 + (i-1)*(K+9)    K+9    item i, i = 1..24 (items above itemCount: zero)
//
// Item:
//
//   OFFSET  SIZE   DESCRIPTION
//   0       4      dataRef: record number of the data record
//   4       4      childPage: page with the keys between this item and the
//                  next; 0 in a leaf
//   8       1      key length, 0..K
//   9       K      key bytes (zero beyond the key length)
//
// In memory a page always has the widest layout (Page, K = 37).
#include <cstddef>
#include <cstdint>

#include "db/page_cache.h"

namespace db {

namespace page {
constexpr std::size_t kItemCount = 0;
constexpr std::size_t kLeftChild = 1;
constexpr std::size_t kItems = 5;
// Within an item.
constexpr std::size_t kDataRef = 0;
constexpr std::size_t kChildPage = 4;
constexpr std::size_t kKeyLength = 8;
constexpr std::size_t kKey = 9;
}  // namespace page

constexpr int ItemBytes(int keyLength) {
  return keyLength + 9;
}
constexpr int PageSize(int keyLength) {
  return 24 * keyLength + 221;
}
static_assert(int(page::kItems) + kPageItems * ItemBytes(kMaxKeyLength) == PageSize(kMaxKeyLength));

// What a decoded page record breaks of the rules a page must keep.
struct PageFlaws {
  uint8_t storedCount = 0;  // the item count as stored
  int firstLongKey = 0;     // the first item whose key length is above K (0: none)

  bool CountOutOfRange() const { return storedCount == 0 || storedCount > kPageItems; }
  bool Any() const { return CountOutOfRange() || firstLongKey != 0; }
};

// Reads as much of a page as can be read: at most 24 items, keys longer
// than K cut to K; `itemCount` is the number of items read. What does not
// fit the rules goes to `flaws`.
PageFlaws DecodePage(const uint8_t* record, int keyLength, Page& page);
// False for a record that cannot be a page (item count 0 or above 24, a key
// longer than K).
bool UnpackPage(const uint8_t* record, int keyLength, Page& page);
void PackPage(const Page& page, int keyLength, uint8_t* record);

}  // namespace db
