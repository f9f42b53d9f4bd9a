#include "platform/memory_budget.h"

#include <gtest/gtest.h>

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
