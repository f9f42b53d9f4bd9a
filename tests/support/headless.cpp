#include "support/headless.h"

#include "platform/cp437.h"

namespace test {

void HeadlessUi::RecordFrames() {
  terminal.onPresent = [this](const platform::CellGrid& grid) {
    frames.push_back(Frame{terminal.GetClock().MonotonicMs(),
                           std::vector<platform::Cell>(grid.Data(), grid.Data() + 80 * 50)});
  };
}

std::string Row(const ui::Screen& screen, int row) {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return platform::Cp437ToUtf8(text);
}

}  // namespace test
