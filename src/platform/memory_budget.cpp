/*
 * Keeps two totals, all charged bytes and the yielding part of them. Reserve and Overdraw first
 * run MakeRoom, which asks the reclaimers in list order to give bytes back; the yielding charges
 * skip that step. The arithmetic relies on yielding_ never exceeding used_.
 */
#include "platform/memory_budget.h"

#include <cctype>

namespace platform {

void MemoryBudget::MakeRoom(std::size_t n) {
  for (std::size_t i = 0; i < reclaimers_.size(); ++i) {
    // Worked out anew for each reclaimer, so the next one is asked only for what is still missing.
    const std::size_t room = used_ >= limit_ ? 0 : limit_ - used_;
    if (n <= room || yielding_ == 0) return;
    reclaimers_[i].second(n - room);
  }
}

int MemoryBudget::AddReclaimer(std::function<void(std::size_t missing)> reclaimer, bool first) {
  const int id = nextReclaimer_++;
  reclaimers_.insert(first ? reclaimers_.begin() : reclaimers_.end(), {id, std::move(reclaimer)});
  return id;
}

void MemoryBudget::RemoveReclaimer(int id) {
  std::erase_if(reclaimers_, [id](const auto& r) { return r.first == id; });
}

bool MemoryBudget::Reserve(std::size_t n) {
  MakeRoom(n);
  // Comparing with the difference keeps a huge n from wrapping used_ + n.
  if (used_ > limit_ || n > limit_ - used_) return false;
  used_ += n;
  return true;
}

void MemoryBudget::Overdraw(std::size_t n) {
  MakeRoom(n);
  used_ += n;
}

void MemoryBudget::Release(std::size_t n) {
  // Caps the release so it cannot eat into yielding bytes: with used_ 100 and yielding_ 30,
  // releasing 80 takes 70.
  const std::size_t held = used_ - yielding_;
  used_ -= n > held ? held : n;
}

bool MemoryBudget::ReserveYielding(std::size_t n) {
  if (used_ > limit_ || n > limit_ - used_) return false;
  used_ += n;
  yielding_ += n;
  return true;
}

void MemoryBudget::ReleaseYielding(std::size_t n) {
  if (n > yielding_) n = yielding_;
  yielding_ -= n;
  used_ -= n;
}

void MemoryBudget::ChargeYielding(std::size_t n) {
  used_ += n;
  yielding_ += n;
}

std::size_t MemoryBudget::ParseLimit(std::string_view text) {
  std::size_t value = 0;
  std::size_t i = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Checked before multiplying, so even with the factor for M the result fits 64 bits.
    if (value > (std::size_t(1) << 40)) return kDefaultLimit;
    value = value * 10 + std::size_t(text[i] - '0');
    ++i;
  }
  if (i == 0) return kDefaultLimit;
  if (i < text.size()) {
    char unit = char(std::toupper(static_cast<unsigned char>(text[i])));
    if (unit == 'K')
      value *= 1024;
    else if (unit == 'M')
      value *= 1024 * 1024;
    else
      return kDefaultLimit;
    if (i + 1 != text.size()) return kDefaultLimit;
  }
  return value;
}

}  // namespace platform
