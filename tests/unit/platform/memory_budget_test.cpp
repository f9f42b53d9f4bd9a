#include "platform/memory_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(MemoryBudget, ReserveFailsWithoutChargingWhenTooLarge) {
  platform::MemoryBudget b(1000);
  EXPECT_TRUE(b.Reserve(600));
  EXPECT_FALSE(b.Reserve(401));
  EXPECT_EQ(b.FreeBytes(), 400u);
  b.Release(600);
  EXPECT_EQ(b.FreeBytes(), 1000u);
  {
    platform::BudgetCharge c(b, 300);
    EXPECT_TRUE(c);
    EXPECT_EQ(b.Used(), 300u);
  }
  EXPECT_EQ(b.Used(), 0u);
}

TEST(MemoryBudget, YieldingMemoryCountsAsFreeAndIsReclaimedForACharge) {
  platform::MemoryBudget b(1000);
  std::size_t held = 0;  // what the yielding owner holds
  b.AddReclaimer([&](std::size_t missing) {
    const std::size_t given = std::min(held, ((missing + 99) / 100) * 100);  // in steps of 100
    b.ReleaseYielding(given);
    held -= given;
  });
  ASSERT_TRUE(b.ReserveYielding(600));
  held = 600;
  EXPECT_FALSE(b.ReserveYielding(500));  // never reclaims for itself
  EXPECT_EQ(b.FreeBytes(), 1000u);
  EXPECT_TRUE(b.Reserve(650));  // 250 missing: 300 given back
  EXPECT_EQ(held, 300u);
  EXPECT_EQ(b.Used(), 950u);
  EXPECT_EQ(b.FreeBytes(), 350u);
  EXPECT_FALSE(b.Reserve(400));  // more than the limit even without the yielding memory
  EXPECT_EQ(held, 0u);
  b.Release(650);
  EXPECT_EQ(b.Used(), 0u);
}

// Several owners of yielding memory: the one added first in line gives first;
// the others only what is still missing; a removed one is never asked.
TEST(MemoryBudget, ReclaimersAreAskedInTurnUntilTheChargeFits) {
  platform::MemoryBudget b(1000);
  std::vector<std::string> asked;
  auto owner = [&](const char* name, std::size_t& held) {
    return [&b, &asked, &held, name](std::size_t missing) {
      asked.push_back(name + std::to_string(missing));
      const std::size_t given = std::min(held, missing);
      b.ReleaseYielding(given);
      held -= given;
    };
  };
  std::size_t history = 300, cache = 200, gone = 100;
  ASSERT_TRUE(b.ReserveYielding(600));
  b.AddReclaimer(owner("history", history));
  const int removed = b.AddReclaimer(owner("gone", gone), true);
  b.AddReclaimer(owner("cache", cache), true);
  b.RemoveReclaimer(removed);
  EXPECT_TRUE(b.Reserve(500));  // 100 missing: the cache alone
  EXPECT_EQ(asked, (std::vector<std::string>{"cache100"}));
  EXPECT_TRUE(b.Reserve(400));  // 400 missing: the cache's last 100, then the history
  EXPECT_EQ(asked, (std::vector<std::string>{"cache100", "cache400", "history300"}));
  EXPECT_EQ(gone, 100u);
  EXPECT_EQ(b.Used(), 1000u);
}

TEST(MemoryBudget, ParsesTheLimitSetting) {
  struct Case {
    const char* text;
    std::size_t limit;
  } cases[] = {{"64000", 64000},  {"512K", 512 * 1024}, {"2m", 2 * 1024 * 1024},
               {"", platform::MemoryBudget::kDefaultLimit},
               {"viel", platform::MemoryBudget::kDefaultLimit},
               {"12X", platform::MemoryBudget::kDefaultLimit}};
  for (const auto& c : cases) EXPECT_EQ(platform::MemoryBudget::ParseLimit(c.text), c.limit) << c.text;
}

}  // namespace
