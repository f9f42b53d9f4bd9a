#include <gtest/gtest.h>

#include <sstream>

#include "app/main_program.h"
#include "platform/headless_terminal.h"
#include "platform/memory_budget.h"
#include "ui/keys.h"

namespace {

TEST(Startup, RefusesToRunWithTooLittleMemory) {
  std::ostringstream out;
  bool opened = false;
  int code = app::Main({{}, 63999}, out, [&] {
    opened = true;
    return std::make_unique<platform::HeadlessTerminal>();
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(out.str(), "\nRA-Zodo  Version 2.03\nNicht genügend freier Speicher vorhanden!\n");
}

TEST(Startup, AltXEndsWithExitCodeZero) {
  std::ostringstream out;
  int code = app::Main({{}, platform::MemoryBudget::kDefaultLimit}, out, [] {
    auto t = std::make_unique<platform::HeadlessTerminal>();
    t->PushKey(ui::key::AltLetter('X'));
    return t;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
