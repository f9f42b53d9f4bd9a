#include "db/page_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "db/le.h"

namespace db {

namespace {

// Bytes 0..36 of kKeep + (37 - n): n bytes 0xFF, then zeros.
constexpr std::array<uint8_t, 2 * kMaxKeyLength> kKeep = [] {
  std::array<uint8_t, 2 * kMaxKeyLength> a{};
  for (int i = 0; i < kMaxKeyLength; ++i) a[std::size_t(i)] = 0xFF;
  return a;
}();

// Copies the n bytes of a key of the widest layout and zeros the rest of
// its 37 bytes. Every copy has the same length, so it is a few vector moves
// rather than a string instruction whose start costs more than small keys.
void CopyWideKey(uint8_t* to, const uint8_t* from, uint8_t n) {
  const uint8_t* keep = kKeep.data() + (kMaxKeyLength - n);
  // 37 bytes: four words and the last five bytes (overlapping the fourth).
  auto word = [&](std::size_t at) {
    uint64_t bytes, mask;
    std::memcpy(&bytes, from + at, sizeof bytes);
    std::memcpy(&mask, keep + at, sizeof mask);
    bytes &= mask;
    std::memcpy(to + at, &bytes, sizeof bytes);
  };
  word(0);
  word(8);
  word(16);
  word(24);
  word(kMaxKeyLength - 8);
}

}  // namespace

PageFlaws DecodePage(const uint8_t* record, int keyLength, Page& page) {
  PageFlaws flaws;
  flaws.storedCount = record[page::kItemCount];
  page.itemCount = std::min<uint8_t>(flaws.storedCount, kPageItems);
  page.leftChild = GetI32(record + page::kLeftChild);
  page.items[0] = PageItem{};
  const auto itemBytes = std::size_t(ItemBytes(keyLength));
  for (int i = 1; i <= page.itemCount; ++i) {
    const uint8_t* p = record + page::kItems + std::size_t(i - 1) * itemBytes;
    PageItem& item = page.items[std::size_t(i)];
    item.dataRef = GetI32(p + page::kDataRef);
    item.childPage = GetI32(p + page::kChildPage);
    item.keyLength = p[page::kKeyLength];
    if (item.keyLength > keyLength) {
      if (flaws.firstLongKey == 0) flaws.firstLongKey = i;
      item.keyLength = uint8_t(keyLength);
    }
    if (keyLength == kMaxKeyLength) {
      CopyWideKey(item.key.data(), p + page::kKey, item.keyLength);
    } else {
      item.key.fill(0);
      std::memcpy(item.key.data(), p + page::kKey, item.keyLength);
    }
  }
  for (int i = page.itemCount + 1; i <= kPageItems; ++i) page.items[std::size_t(i)] = PageItem{};
  return flaws;
}

bool UnpackPage(const uint8_t* record, int keyLength, Page& page) {
  return !DecodePage(record, keyLength, page).Any();
}

void PackPage(const Page& page, int keyLength, uint8_t* record) {
  const auto itemBytes = std::size_t(ItemBytes(keyLength));
  std::memset(record, 0, std::size_t(PageSize(keyLength)));
  record[page::kItemCount] = page.itemCount;
  PutI32(record + page::kLeftChild, page.leftChild);
  for (int i = 1; i <= page.itemCount && i <= kPageItems; ++i) {
    uint8_t* p = record + page::kItems + std::size_t(i - 1) * itemBytes;
    const PageItem& item = page.items[std::size_t(i)];
    PutI32(p + page::kDataRef, item.dataRef);
    PutI32(p + page::kChildPage, item.childPage);
    const uint8_t n = std::min<uint8_t>(item.keyLength, uint8_t(keyLength));
    p[page::kKeyLength] = n;
    if (keyLength == kMaxKeyLength)
      CopyWideKey(p + page::kKey, item.key.data(), n);
    else
      std::memcpy(p + page::kKey, item.key.data(), n);
  }
}

}  // namespace db
