#pragma once
// One run of the program: owns every subsystem's state.
#include <string>
#include <vector>

#include "platform/memory_budget.h"
#include "platform/terminal.h"
#include "ui/ui.h"

namespace app {

class App {
 public:
  App(platform::Terminal& terminal, std::size_t memoryLimit);

  // The whole run from start-up to shutdown; returns the exit code. Fatal ends
  // come as platform::ProgramExit.
  int Run(const std::vector<std::string>& arguments);

  platform::MemoryBudget budget;
  ui::Ui ui;
};

}  // namespace app
