#pragma once
// Index pages in memory and the page cache shared by every open key index.
//
// The cache starts with 12 page buffers, charged at program start (the
// least a tree operation needs). While pages are missed it takes one more
// buffer at a time from memory the budget has free, charged as yielding
// memory: when anything else needs the room, the cache gives buffers back
// (ReclaimPages, key_index.h). A page is found through a hash table; the use
// order is a list, so finding, using and replacing a page cost the same for
// any size of the cache.
//
// Changed pages are written when their buffer is taken for another page,
// when their index is closed, or when their buffer is given back to the
// budget between two operations.
//
// A page handed out is pinned while a PageRef holds it: a pinned buffer is
// neither taken for another page nor given back, so a reference into it
// stays valid while deeper levels of the tree are read. The tree never pins
// more than seven pages at once (five levels plus a neighbour and a new page).
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/memory_budget.h"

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
    std::unique_ptr<Page> page;  // none: the buffer went back to the budget
    KeyIndex* owner = nullptr;   // none: the buffer holds no page
    int32_t record = 0;
    bool dirty = false;
    int pins = 0;
    int older = -1, newer = -1;  // neighbours in the use order
  };
  // What a buffer taken beyond the first 12 is charged: the page, its slot
  // and its entry in the hash table.
  static constexpr std::size_t kExtraSlotBytes = sizeof(Page) + sizeof(Slot) + 32;

  PageCache() = default;
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;
  ~PageCache();

  bool Allocated() const { return !slots_.empty(); }
  // The 12 buffers every tree operation can count on; later buffers are
  // charged to `budget` (which must outlive the cache).
  void Allocate(platform::MemoryBudget& budget);
  Slot& At(int slot) { return slots_[std::size_t(slot)]; }
  const Slot& At(int slot) const { return slots_[std::size_t(slot)]; }

  // The slot holding page `record` of `owner`, or -1.
  int Find(const KeyIndex* owner, int32_t record) const;
  // The slot to take for a page not in the cache: an empty one, a new one
  // while the budget has room, else the least recently used unpinned one.
  // Its page (dirty or not) is still bound: the caller writes it back and
  // binds the slot anew.
  int Victim();
  // Binds the slot to page `record` of `owner` (clean), or to nothing.
  void Bind(int slot, KeyIndex* owner, int32_t record);
  void Unbind(int slot);
  // Moves the slot to the end of the use order (most recently used).
  void Touch(int slot);
  // Slots holding a page buffer, and the pins held on all slots.
  int Buffers() const { return buffers_; }
  int Pins() const { return pins_; }
  // The slot used longest ago (-1: none), and the next more recent one.
  int Oldest() const { return oldest_; }
  int Newer(int slot) const { return At(slot).newer; }
  // Gives the buffer of an unpinned slot beyond the first 12 back to the
  // budget; its page must be written back first. False for the first 12.
  bool GiveBackBuffer(int slot);
  // Gives back every unbound buffer beyond the first 12 (an index closed).
  void ShrinkToPages();

 private:
  friend class PageRef;
  // The hash table from (owner, page) to slot: open addressing with linear
  // probing in one array, so a look-up reads one or two cache lines rather
  // than following a chain of nodes. It stays at most half full.
  struct Where {
    const KeyIndex* owner = nullptr;  // none: the entry is empty
    int32_t record = 0;
    int32_t slot = -1;
  };
  std::size_t Home(const KeyIndex* owner, int32_t record) const;
  // The entry of (owner, record), or the empty entry where it would go.
  std::size_t Probe(const KeyIndex* owner, int32_t record) const;
  void Insert(const KeyIndex* owner, int32_t record, int slot);
  void Erase(const KeyIndex* owner, int32_t record);

  void Unlink(int slot);
  void LinkNewest(int slot);
  void LinkOldest(int slot);

  platform::MemoryBudget* budget_ = nullptr;
  std::deque<Slot> slots_;  // never moves a slot
  std::vector<int> bufferless_;
  std::vector<Where> where_;
  int whereUsed_ = 0;
  int oldest_ = -1, newest_ = -1;
  mutable int lastFound_ = -1;
  int buffers_ = 0;
  int pins_ = 0;
};

// Keeps a cache slot pinned and gives access to its page.
class PageRef {
 public:
  PageRef(PageCache& cache, int slot) : cache_(&cache), slot_(slot) {
    ++cache.At(slot).pins;
    ++cache.pins_;
  }
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  ~PageRef() {
    --cache_->At(slot_).pins;
    --cache_->pins_;
  }

  Page& page() { return *cache_->At(slot_).page; }
  Page* operator->() { return &page(); }
  int32_t Record() const { return cache_->At(slot_).record; }
  int Slot() const { return slot_; }
  void MarkDirty() { cache_->At(slot_).dirty = true; }

 private:
  PageCache* cache_;
  int slot_;
};

}  // namespace db
