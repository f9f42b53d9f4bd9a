#include "db/page_cache.h"

#include <stdexcept>

namespace db {

namespace {
// The cache grows only while a quarter of the budget stays unused beside it,
// so that the text and its history find room without asking it first.
constexpr std::size_t kKeepFree = 4;
}  // namespace

PageCache::~PageCache() {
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
  auto it = where_.find({owner, record});
  if (it == where_.end()) return -1;
  lastFound_ = it->second;
  return lastFound_;
}

int PageCache::Victim() {
  // Unbound slots wait at the old end of the use order.
  if (oldest_ >= 0 && At(oldest_).owner == nullptr && At(oldest_).pins == 0) return oldest_;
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
    LinkOldest(slot);
    return slot;
  }
  for (int s = oldest_; s >= 0; s = At(s).newer)
    if (At(s).pins == 0) return s;
  throw std::logic_error("page cache: every slot is pinned");
}

void PageCache::Bind(int slot, KeyIndex* owner, int32_t record) {
  Unbind(slot);
  Slot& s = At(slot);
  s.owner = owner;
  s.record = record;
  s.dirty = false;
  where_[{owner, record}] = slot;
}

void PageCache::Unbind(int slot) {
  Slot& s = At(slot);
  if (s.owner == nullptr) return;
  where_.erase({s.owner, s.record});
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
