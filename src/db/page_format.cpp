#include "db/page_format.h"

#include <algorithm>
#include <cstring>

#include "db/le.h"

namespace db {

PageFlaws DecodePage(const uint8_t* record, int keyLength, Page& page) {
  PageFlaws flaws;
  page = Page{};
  flaws.storedCount = record[page::kItemCount];
  page.itemCount = std::min<uint8_t>(flaws.storedCount, kPageItems);
  page.leftChild = GetI32(record + page::kLeftChild);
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
    std::memcpy(item.key.data(), p + page::kKey, item.keyLength);
  }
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
    std::memcpy(p + page::kKey, item.key.data(), n);
  }
}

}  // namespace db
