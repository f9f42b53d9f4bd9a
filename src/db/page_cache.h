#pragma once
// Index pages in memory and the cache of 12 page buffers shared by every open
// key index, used least-recently-used first. Changed pages are written when
// their slot is taken for another page or when their index is closed.
//
// A page handed out is pinned while a PageRef holds it: a pinned slot is not
// taken for another page, so a reference into it stays valid while deeper
// levels of the tree are read. The tree never pins more than seven pages at
// once (five levels plus a neighbour and a new page).
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace db {

constexpr int kMaxKeyLength = 37;
constexpr int kPageItems = 24;
constexpr int kMinItems = 12;  // order of the tree
constexpr int kCacheSlots = 12;

struct PageItem {
  int32_t dataRef = 0;
  int32_t childPage = 0;
  uint8_t keyLength = 0;
  std::array<uint8_t, kMaxKeyLength> key{};

  std::string_view Key() const { return {reinterpret_cast<const char*>(key.data()), keyLength}; }
  // Stores the key with zeros behind it (keys are cut by the caller).
  void SetKey(std::string_view k);
};

// A page in the widest layout. Items are numbered 1..24 as on disk; items[0]
// is never used.
struct Page {
  uint8_t itemCount = 0;
  int32_t leftChild = 0;
  std::array<PageItem, kPageItems + 1> items{};

  // The child link left of item r+1: leftChild for r = 0.
  int32_t ChildAfter(int r) const { return r == 0 ? leftChild : items[r].childPage; }
  void SetChildAfter(int r, int32_t page) {
    if (r == 0)
      leftChild = page;
    else
      items[r].childPage = page;
  }
};

struct KeyIndex;

class PageCache {
 public:
  struct Slot {
    Page page;
    KeyIndex* owner = nullptr;
    int32_t record = 0;
    bool dirty = false;
    int pins = 0;
  };

  bool Allocated() const { return slots_ != nullptr; }
  void Allocate();
  Slot& At(int slot) { return (*slots_)[slot]; }
  const Slot& At(int slot) const { return (*slots_)[slot]; }

  // The slot holding page `record` of `owner`, or -1.
  int Find(const KeyIndex* owner, int32_t record) const;
  // The slot to take for a page not in the cache: the first unpinned one in
  // the use order.
  int Victim() const;
  // Moves the slot to the end of the use order (most recently used).
  void Touch(int slot);
  // Slot numbers, least recently used first.
  const std::array<uint8_t, kCacheSlots>& UseOrder() const { return useOrder_; }

 private:
  std::unique_ptr<std::array<Slot, kCacheSlots>> slots_;
  std::array<uint8_t, kCacheSlots> useOrder_{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
};

// Keeps a cache slot pinned and gives access to its page.
class PageRef {
 public:
  PageRef(PageCache& cache, int slot) : cache_(&cache), slot_(slot) { ++cache.At(slot).pins; }
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  ~PageRef() { --cache_->At(slot_).pins; }

  Page& page() { return cache_->At(slot_).page; }
  Page* operator->() { return &page(); }
  int32_t Record() const { return cache_->At(slot_).record; }
  int Slot() const { return slot_; }
  void MarkDirty() { cache_->At(slot_).dirty = true; }

 private:
  PageCache* cache_;
  int slot_;
};

}  // namespace db
