#pragma once
// The text-mode interface of one run: the screen with its windows, the
// keyboard, the colour settings and the shared dialog objects.
#include "platform/memory_budget.h"
#include "platform/terminal.h"
#include "ui/colours.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace ui {

struct Ui {
  Ui(platform::Terminal& terminal, platform::MemoryBudget& budget)
      : screen(terminal, budget), keyboard(screen) {}

  Screen screen;
  Keyboard keyboard;
  Colours colours;
};

}  // namespace ui
