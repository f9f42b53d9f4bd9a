/*
 * Keeps the pictures a headless terminal presents and searches them, or reads a row of a screen,
 * as UTF-8 text.
 */
#include "support/headless.h"

#include "platform/cp437.h"

namespace test {

void HeadlessUi::RecordFrames() {
  terminal.onPresent = [this](const platform::CellGrid& grid) {
    frames.push_back(Frame{terminal.GetClock().MonotonicMs(), grid.Rows(), grid.Snapshot()});
  };
}

bool HeadlessUi::Showed(const std::string& utf8) const {
  for (const Frame& f : frames)
    for (int r = 1; r <= f.rows; ++r) {
      // The row is joined as CP437 bytes and converted whole; a text that runs over two rows is
      // not found.
      std::string row;
      for (int c = 1; c <= 80; ++c) row += char(f.At(c, r).ch);
      if (platform::Cp437ToUtf8(row).find(utf8) != std::string::npos) return true;
    }
  return false;
}

std::string Row(const ui::Screen& screen, int row) {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return platform::Cp437ToUtf8(text);
}

}  // namespace test
