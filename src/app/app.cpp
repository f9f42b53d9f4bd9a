#include "app/app.h"

#include "ui/keys.h"

namespace app {

App::App(platform::Terminal& terminal, std::size_t memoryLimit)
    : budget(memoryLimit), ui(terminal, budget) {}

int App::Run(const std::vector<std::string>& arguments) {
  (void)arguments;
  auto& s = ui.screen;
  s.OpenWindow(1, 1, 80, s.ScreenLines(), 7, 0, 0, "", true, false);
  s.SetFullTextWindow();
  s.CursorOff();
  ui.keyboard.InstallClock();
  while (ui.keyboard.GetKey() != ui::key::AltLetter('X')) {
  }
  ui.keyboard.RemoveClock();
  s.CloseWindow();
  s.CursorNormal();
  s.Flush();
  return 0;
}

}  // namespace app
