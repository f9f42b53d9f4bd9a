#pragma once
// Test helpers: a Ui on the headless terminal, and the whole program run on it.
#include <memory>
#include <sstream>
#include <string>

#include "platform/headless_terminal.h"
#include "platform/memory_budget.h"
#include "ui/ui.h"

namespace test {

// A fresh interface on a scripted headless terminal.
struct HeadlessUi {
  explicit HeadlessUi(int rows = 25, bool colours = true, std::size_t memory = platform::MemoryBudget::kDefaultLimit)
      : terminal(rows, 80, colours), budget(memory), ui(terminal, budget) {}
  platform::HeadlessTerminal terminal;
  platform::MemoryBudget budget;
  ui::Ui ui;
};

// The screen row as UTF-8, trailing blanks removed (for readable assertions).
std::string Row(const ui::Screen& screen, int row);

}  // namespace test
