#pragma once
// Test helpers: a Ui on the headless terminal, and the whole program run on it.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/memory_budget.h"
#include "ui/ui.h"

namespace test {

// One picture the terminal was shown, and the virtual time it was shown at.
struct Frame {
  int64_t ms = 0;
  int rows = 25;
  std::vector<platform::Cell> cells;
  platform::Cell At(int col, int row) const { return cells[std::size_t((row - 1) * 80 + col - 1)]; }
};

// A fresh interface on a scripted headless terminal.
struct HeadlessUi {
  explicit HeadlessUi(int rows = 25, bool colours = true,
                      std::size_t memory = platform::MemoryBudget::kDefaultLimit)
      : terminal(rows, 80, colours), budget(memory), ui(terminal, budget) {}
  // From now on every presented picture is kept in `frames`.
  void RecordFrames();
  // Whether any picture kept since then held the text (UTF-8) in one of its
  // rows.
  bool Showed(const std::string& utf8) const;
  platform::HeadlessTerminal terminal;
  platform::MemoryBudget budget;
  ui::Ui ui;
  std::vector<Frame> frames;
};

// The screen row as UTF-8, trailing blanks removed (for readable assertions).
std::string Row(const ui::Screen& screen, int row);

// Runs f until it is done (true) or waits for a key the script does not
// have (false).
template <typename F>
bool RunUntilTheScriptEnds(F&& f) {
  try {
    f();
    return true;
  } catch (const platform::InputExhausted&) {
    return false;
  }
}

}  // namespace test
