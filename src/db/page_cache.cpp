/*
 * Keeps index pages in slots that are reached two ways: by a hash table from owner and record, and
 * by a use-order list for choosing what to replace. On a miss in Find the caller takes a slot from
 * Victim, writes its old page back if dirty, then calls Bind and Touch. Binding, unbinding and
 * giving back a buffer must keep table, list, buffer count and budget charge in step.
 */
#include "db/page_cache.h"

#include <algorithm>
#include <stdexcept>

namespace db {

namespace {
// The cache grows only while a quarter of the budget stays unused beside it,
// so that the text and its history find room without asking it first.
constexpr std::size_t kKeepFree = 4;
}  // namespace

PageCache::~PageCache() {
  // Only the buffers beyond kCacheSlots were reserved by Victim, so only those are released.
  if (budget_ && buffers_ > kCacheSlots)
    budget_->ReleaseYielding(std::size_t(buffers_ - kCacheSlots) * kExtraSlotBytes);
}

void PageCache::Allocate(platform::MemoryBudget& budget) {
  budget_ = &budget;
  for (int i = 0; i < kCacheSlots; ++i) {
    slots_.emplace_back().page = std::make_unique<Page>();
    LinkNewest(i);
  }
  buffers_ = kCacheSlots;
}

int PageCache::Find(const KeyIndex* owner, int32_t record) const {
  // A walk asks for the same leaf again and again.
  if (lastFound_ >= 0 && At(lastFound_).owner == owner && At(lastFound_).record == record)
    return lastFound_;
  // The remembered slot needs no reset on Unbind, because owner and record are compared again at
  // each use.
  if (where_.empty()) return -1;
  const Where& w = where_[Probe(owner, record)];
  if (w.owner == nullptr) return -1;
  lastFound_ = w.slot;
  return lastFound_;
}

int PageCache::Victim() {
  // Unbound slots wait at the old end of the use order.
  if (oldest_ >= 0 && At(oldest_).owner == nullptr && At(oldest_).pins == 0) return oldest_;
  // The min keeps the unsigned subtraction from wrapping when use exceeds the limit: limit 100 and
  // used 120 give room 0.
  const std::size_t room = budget_->Limit() - std::min(budget_->Used(), budget_->Limit());
  if (room >= kExtraSlotBytes + budget_->Limit() / kKeepFree &&
      budget_->ReserveYielding(kExtraSlotBytes)) {
    int slot;
    if (!bufferless_.empty()) {
      slot = bufferless_.back();
      bufferless_.pop_back();
    } else {
      slot = int(slots_.size());
      slots_.emplace_back();
    }
    At(slot).page = std::make_unique<Page>();
    ++buffers_;
    // The slot must be in the list before Touch: unlinking one with both neighbours at -1 would
    // empty the whole list.
    LinkOldest(slot);
    return slot;
  }
  for (int s = oldest_; s >= 0; s = At(s).newer)
    if (At(s).pins == 0) return s;
  throw std::logic_error("page cache: every slot is pinned");
}

void PageCache::Bind(int slot, KeyIndex* owner, int32_t record) {
  // Drops the old page's table entry and its dirty mark, so changes not yet written are lost here.
  // The slot stays near the old end until Touch.
  Unbind(slot);
  Slot& s = At(slot);
  s.owner = owner;
  s.record = record;
  s.dirty = false;
  Insert(owner, record, slot);
}

void PageCache::Unbind(int slot) {
  Slot& s = At(slot);
  if (s.owner == nullptr) return;
  Erase(s.owner, s.record);
  s.owner = nullptr;
  s.dirty = false;
  // Taken first for the next page.
  Unlink(slot);
  LinkOldest(slot);
}

void PageCache::Touch(int slot) {
  if (slot == newest_) return;
  Unlink(slot);
  LinkNewest(slot);
}

bool PageCache::GiveBackBuffer(int slot) {
  Slot& s = At(slot);
  if (buffers_ <= kCacheSlots || s.pins > 0 || !s.page) return false;
  Unbind(slot);
  Unlink(slot);
  // The slot leaves the list but keeps its number, which Victim reuses through bufferless_.
  s.page.reset();
  bufferless_.push_back(slot);
  --buffers_;
  budget_->ReleaseYielding(kExtraSlotBytes);
  return true;
}

void PageCache::ShrinkToPages() {
  while (buffers_ > kCacheSlots && oldest_ >= 0 && At(oldest_).owner == nullptr &&
         At(oldest_).pins == 0)
    GiveBackBuffer(oldest_);
}

std::size_t PageCache::Home(const KeyIndex* owner, int32_t record) const {
  const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(owner)) ^
                      uint64_t(uint32_t(record)) * 0x9E3779B97F4A7C15ull) *
                     0x9E3779B97F4A7C15ull;
  // The mask works only for a power-of-two size, which Insert keeps by starting at 64 and
  // doubling.
  return std::size_t(h >> 32) & (where_.size() - 1);
}

std::size_t PageCache::Probe(const KeyIndex* owner, int32_t record) const {
  const std::size_t mask = where_.size() - 1;
  std::size_t i = Home(owner, record);
  while (where_[i].owner != nullptr && (where_[i].owner != owner || where_[i].record != record))
    i = (i + 1) & mask;
  return i;
}

void PageCache::Insert(const KeyIndex* owner, int32_t record, int slot) {
  // With 64 entries the 33rd insertion doubles the table, since 66 > 64. The empty entries this
  // leaves are what ends the loop in Probe.
  if (std::size_t(whereUsed_ + 1) * 2 > where_.size()) {
    std::vector<Where> old(std::max<std::size_t>(64, where_.size() * 2));
    old.swap(where_);
    whereUsed_ = 0;
    for (const Where& w : old)
      if (w.owner != nullptr) Insert(w.owner, w.record, w.slot);
  }
  Where& w = where_[Probe(owner, record)];
  if (w.owner == nullptr) ++whereUsed_;
  w = {owner, record, slot};
}

void PageCache::Erase(const KeyIndex* owner, int32_t record) {
  if (where_.empty()) return;
  const std::size_t mask = where_.size() - 1;
  std::size_t hole = Probe(owner, record);
  if (where_[hole].owner == nullptr) return;
  --whereUsed_;
  // Entries after the hole that could not sit at their home move back into
  // it, so that every probe still reaches its entry without passing an
  // empty one.
  for (std::size_t i = (hole + 1) & mask; where_[i].owner != nullptr; i = (i + 1) & mask) {
    const std::size_t home = Home(where_[i].owner, where_[i].record);
    // Both distances are taken modulo the table size. With the hole at 5 and an entry at 7, home 4
    // gives 3 >= 2 and it moves; home 6 gives 1 and it stays, as a probe from 6 would miss it at
    // 5.
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      where_[hole] = where_[i];
      hole = i;
    }
  }
  where_[hole] = Where{};
}

void PageCache::Unlink(int slot) {
  Slot& s = At(slot);
  (s.older >= 0 ? At(s.older).newer : oldest_) = s.newer;
  (s.newer >= 0 ? At(s.newer).older : newest_) = s.older;
  s.older = s.newer = -1;
}

void PageCache::LinkNewest(int slot) {
  Slot& s = At(slot);
  s.older = newest_;
  s.newer = -1;
  (newest_ >= 0 ? At(newest_).newer : oldest_) = slot;
  newest_ = slot;
}

void PageCache::LinkOldest(int slot) {
  Slot& s = At(slot);
  s.newer = oldest_;
  s.older = -1;
  (oldest_ >= 0 ? At(oldest_).older : newest_) = slot;
  oldest_ = slot;
}

}  // namespace db
