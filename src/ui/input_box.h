#pragma once
// The input box: a message box that asks a question and edits the answer on
// its last line under a mask ("Suchwort", "Text laden", "Neuer Zugriffscode").
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/message_box.h"

namespace ui {

class InputBox : public MessageBox {
 public:
  static constexpr std::size_t kMaxMask = 255;

  explicit InputBox(Ui& ui) : MessageBox(ui) {}

  void Init(int f, int b, int fieldBackgroundColour, int style, int margin, bool centred,
            bool shadow, std::string_view fieldMask);
  // Wide enough for the mask too.
  int Width() const override;

  // Shows the prompt (a non-empty prompt replaces the lines) and edits the
  // value under the mask (a non-empty mask replaces the box's mask). Esc
  // gives the value back exactly as it was, with LastExit Cancelled.
  void Ask(std::string_view prompt, std::string_view fieldMask, std::string& value, int maxLength);
  // The answer to an empty field (at most 255 characters).
  std::string AskNew(std::string_view prompt, std::string_view fieldMask);

  std::string mask;
  uint8_t fieldBackground = 7, fieldForeground = 0;
};

}  // namespace ui
