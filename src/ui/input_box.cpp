/*
 * Extends the message box by an entry field on its last inner row: Ask shows the prompt, marks the
 * frame, runs the field editor and takes the box down again, with the outcome left in the caller's
 * value and in lastExit.
 */
#include "ui/input_box.h"

#include <algorithm>

#include "ui/fields.h"
#include "ui/ui.h"

namespace ui {

void InputBox::Init(int f, int b, int fieldBackgroundColour, int style, int boxMargin, bool centre,
                    bool withShadow, std::string_view fieldMask) {
  MessageBox::Init(f, b, style, boxMargin, centre, withShadow);
  fieldBackground = uint8_t(fieldBackgroundColour);
  mask = std::string(fieldMask.substr(0, std::min(fieldMask.size(), kMaxMask)));
}

int InputBox::Width() const {
  return std::max(MessageBox::Width(), int(mask.size()) + 2);
}

void InputBox::Ask(std::string_view prompt, std::string_view fieldMask, std::string& value,
                   int maxLength) {
  const std::string before = value;
  if (!fieldMask.empty())
    mask = std::string(fieldMask.substr(0, std::min(fieldMask.size(), kMaxMask)));
  SetFieldColours(ui_, fieldForeground, fieldBackground);
  Show(prompt);
  Screen& screen = ui_.screen;
  // Centres the mask inside the frame. With left 21, right 60, an even Width() and a mask of 10
  // characters: 19 + 1 - 5 = 15, so the field takes inner columns 15 to 24 of 38.
  const int column = (right - left) / 2 + (Width() % 2 == 0 ? 1 : 0) - int(mask.size()) / 2;
  screen.GotoInWindow(column, bottom - top - 1);

  TextAreaState& ta = ui_.textArea;
  const bool mouseLeaves = ta.mouseLeavesField;
  ta.mouseLeavesField = false;
  // A small square between two frame joints: the box waits for an entry.
  screen.WriteCharsAt(left + 1, top, "\xB4\xFE\xC3");
  ta.closeSymbolShown = true;
  ta.closeSymbolColumn = left + 1;
  ta.closeSymbolRow = top;
  // A destructor resets these flags even when an exception, such as the ProgramExit thrown while
  // waiting for a key, leaves EditField.
  struct Restore {
    TextAreaState& ta;
    bool mouseLeaves;
    ~Restore() {
      ta.mouseLeavesField = mouseLeaves;
      ta.closeSymbolShown = false;
    }
  } restore{ta, mouseLeaves};

  EditField(ui_, mask, value, maxLength);
  if (ui_.lastExit == LastExit::Cancelled) value = before;
  Hide();
  RestoreFieldColours(ui_);
}

// Esc also yields an empty string; lastExit tells it from an empty answer.
std::string InputBox::AskNew(std::string_view prompt, std::string_view fieldMask) {
  std::string value;
  Ask(prompt, fieldMask, value, 255);
  return value;
}

}  // namespace ui
