/*
 * Sizes, centres and draws boxes of text lines and, for messages, waits for the user's answer. The
 * lines are stored first; Show then asks the virtual LineCount and Width for the room needed, sets
 * the frame's corners, notes the cursor and mouse state and opens the window. Hide brings that
 * state back, so a Show needs its Hide before the next Show overwrites it.
 */
#include "ui/message_box.h"

#include <algorithm>

#include "ui/strings.h"
#include "ui/ui.h"

namespace ui {

// --- TextBox ---------------------------------------------------------------

void TextBox::Init(int f, int b, int style, int boxMargin, bool centre, bool withShadow) {
  // These corners only hold the place; Show works out the real ones from the text.
  FrameWindow::Init(1, 1, 2, 2, f, b, style, "", true, withShadow);
  for (auto& line : lines_) line.clear();
  margin = boxMargin;
  centred = centre;
}

void TextBox::SetLine(int i, std::string_view text) {
  if (i < 0 || i >= kLines) return;
  if (i == 0)
    for (auto& line : lines_) line.clear();
  lines_[std::size_t(i)] =
      std::string(text.substr(0, std::min<std::size_t>(text.size(), kLineLength)));
}

int TextBox::LineCount() const {
  int n = 0;
  while (n < kLines && !lines_[std::size_t(n)].empty()) ++n;
  return n;
}

int TextBox::Width() const {
  std::size_t longest = 0;
  for (const auto& line : lines_) {
    // Text after the first empty line is left out, as in LineCount, but a hidden ";" line still
    // widens the box.
    if (line.empty()) break;
    longest = std::max(longest, line.size());
  }
  return 2 * margin + int(longest);
}

void TextBox::Show(std::string_view text) {
  if (!text.empty()) SetLine(0, text);
  Screen& s = ui_.screen;
  const int w = Width();
  const int n = LineCount();

  // The frame lies one column outside the text: w = 20 gives left 29 and right 50, w = 21 gives 29
  // and 51.
  const int half = w / 2;
  left = 39 - half;
  if (left == 0) left = 1;
  right = (w % 2 == 0) ? half + 40 : half + 41;
  if (right == 79) right = 80;
  // With 25 screen lines and n = 3, top is 11 and bottom 15, which leaves rows 12 to 14 inside.
  top = (s.ScreenLines() + 1) / 2 - (n + 2) / 2;
  bottom = top + n + 1;
  // Boxes larger than the screen are kept on it; their extra lines are cut.
  left = std::max(left, 1);
  right = std::min(right, 80);
  top = std::max(top, 1);
  bottom = std::min(bottom, s.ScreenLines());

  cursorWasVisible = s.CursorVisible();
  mouseWasShown = ui_.keyboard.MouseShown();
  ui_.keyboard.HideMouse();
  s.CursorOff();

  OpenStored();
  // The first text cell is inside the frame (with style 0 the whole box is
  // the text window, and the text still starts one cell in).
  const int col = left + 1;
  const int row = top + 1;
  const int room = std::min(w, right - left - 1);
  for (int i = 0; i < n && row + i < bottom; ++i) {
    const std::string& line = lines_[std::size_t(i)];
    if (!line.empty() && line[0] == ';') continue;
    if (centred)
      s.WriteCharsAt(col, row + i, AlignCentre(AlignCentre(line, w), room));
    else
      s.WriteCharsAt(col + margin, row + i, AlignLeft(line, room - margin));
  }
  s.SetCursorPosition(col, row);
}

void TextBox::Hide() {
  Close();
  if (cursorWasVisible) ui_.screen.CursorNormal();
  if (mouseWasShown) ui_.keyboard.ShowMouse();
}

// --- MessageBox --------------------------------------------------------------

int MessageBox::LineCount() const {
  return TextBox::LineCount() + 2;
}

int MessageBox::Width() const {
  return TextBox::Width();
}

void MessageBox::WaitForOk() {
  // The OK button wears the colours of a highlighted button.
  ui_.screen.WriteAt((2 * left + Width()) / 2 - 1, bottom - 1, 15, 0, " OK ");
  // A hook that returns true has answered the message, so no key is awaited or flushed.
  if (ui_.answerMessage && ui_.answerMessage(*this)) return;
  ui_.keyboard.WaitForKeyOrClick();
  ui_.keyboard.FlushKeyboard();
}

void MessageBox::Tell(std::string_view text) {
  Show(text);
  WaitForOk();
  Hide();
}

}  // namespace ui
