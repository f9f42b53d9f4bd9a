#pragma once
// The program's own heap budget. Every allocation whose size the program's
// heap checks count (document lines, saved window areas, screen pages, the
// page cache, file lists, work lines) is charged here, so that "free memory"
// and "largest free block" have the meaning the program relies on.
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class MemoryBudget {
 public:
  static constexpr std::size_t kDefaultLimit = 2 * 1024 * 1024;
  static constexpr const char* kEnvironmentVariable = "RA_ZODO_MEMORY";

  explicit MemoryBudget(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  // Charges n bytes; false (and nothing charged) when they do not fit even
  // after the yielding memory has given way.
  bool Reserve(std::size_t n);
  // Charges n bytes even beyond the limit. For the screen under a window and
  // the screen pages alone: a message that the memory is full needs them
  // too, and there are never more than 30 windows and 10 pages.
  void Overdraw(std::size_t n);
  void Release(std::size_t n);

  // Yielding memory (the undo history, the card file's page cache beyond its
  // first pages) is charged like any other but counts as free: when a charge
  // does not fit, the reclaimers are asked to give back the bytes missing,
  // and they do so before the charge is refused.
  // ReserveYielding never asks the reclaimer (its owner makes room itself);
  // ChargeYielding charges even beyond the limit, for a text that passes from
  // the document to its history and leaves its own charge behind.
  bool ReserveYielding(std::size_t n);
  void ChargeYielding(std::size_t n);
  void ReleaseYielding(std::size_t n);
  std::size_t Yielding() const { return yielding_; }
  // A reclaimer is called with the number of bytes missing. They are asked
  // in turn, those added with `first` before the others, until the charge
  // fits. The result is the id that removes it.
  int AddReclaimer(std::function<void(std::size_t missing)> reclaimer, bool first = false);
  void RemoveReclaimer(int id);

  // Free memory, the yielding memory included.
  std::size_t FreeBytes() const {
    const std::size_t held = used_ - yielding_;
    return held >= limit_ ? 0 : limit_ - held;
  }
  // The budget does not fragment: the largest block is all that is free.
  std::size_t LargestFreeBlock() const { return FreeBytes(); }
  std::size_t Used() const { return used_; }
  std::size_t Limit() const { return limit_; }

  // "2M", "512K", "64000": the limit a user sets in RA_ZODO_MEMORY; the
  // default for an empty or unreadable value.
  static std::size_t ParseLimit(std::string_view text);

 private:
  // Asks the reclaimer for what n bytes lack beyond the limit.
  void MakeRoom(std::size_t n);

  std::size_t limit_;
  std::size_t used_ = 0;      // every charge, the yielding ones included
  std::size_t yielding_ = 0;  // part of used_
  std::vector<std::pair<int, std::function<void(std::size_t)>>> reclaimers_;
  int nextReclaimer_ = 1;
};

// Holds a charge for its lifetime.
class BudgetCharge {
 public:
  BudgetCharge() = default;
  BudgetCharge(MemoryBudget& budget, std::size_t n) {
    if (budget.Reserve(n)) {
      budget_ = &budget;
      n_ = n;
    }
  }
  // A charge that is never refused (MemoryBudget::Overdraw).
  static BudgetCharge EvenOverTheLimit(MemoryBudget& budget, std::size_t n) {
    budget.Overdraw(n);
    BudgetCharge c;
    c.budget_ = &budget;
    c.n_ = n;
    return c;
  }
  BudgetCharge(BudgetCharge&& o) noexcept : budget_(o.budget_), n_(o.n_) { o.budget_ = nullptr; }
  BudgetCharge& operator=(BudgetCharge&& o) noexcept {
    if (this != &o) {
      Reset();
      budget_ = o.budget_;
      n_ = o.n_;
      o.budget_ = nullptr;
    }
    return *this;
  }
  BudgetCharge(const BudgetCharge&) = delete;
  BudgetCharge& operator=(const BudgetCharge&) = delete;
  ~BudgetCharge() { Reset(); }
  explicit operator bool() const { return budget_ != nullptr; }
  void Reset() {
    if (budget_) budget_->Release(n_);
    budget_ = nullptr;
  }

 private:
  MemoryBudget* budget_ = nullptr;
  std::size_t n_ = 0;
};

}  // namespace platform
