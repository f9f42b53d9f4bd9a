#include "support/headless.h"

#include "platform/cp437.h"

namespace test {

std::string Row(const ui::Screen& screen, int row) {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return platform::Cp437ToUtf8(text);
}

}  // namespace test
