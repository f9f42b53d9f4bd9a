/*
 * Hooks the interface's message callback to note each box's lines as UTF-8 and answer it at once.
 */
#include "support/message_boxes.h"

#include "platform/cp437.h"

namespace test {

MessageBoxes::MessageBoxes(ui::Ui& ui) : ui_(ui) {
  ui_.answerMessage = [this](const ui::MessageBox& box) {
    std::string text;
    for (int i = 0; i < ui::TextBox::kLines && !box.Line(i).empty(); ++i) {
      const std::string& line = box.Line(i);
      if (line[0] == ';') continue;  // keeps its row, not shown
      text += (text.empty() ? "" : " | ") + platform::Cp437ToUtf8(line);
    }
    texts_.push_back(text);
    if (whileShown) whileShown(box);
    return true;
  };
}

MessageBoxes::~MessageBoxes() {
  // The callback holds this object's address, so it has to go before the object does.
  ui_.answerMessage = nullptr;
}

bool MessageBoxes::Told(std::string_view utf8) const {
  for (const std::string& text : texts_)
    if (text.find(utf8) != std::string::npos) return true;
  return false;
}

}  // namespace test
