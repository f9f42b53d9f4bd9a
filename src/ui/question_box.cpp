/*
 * Places a button row inside the lower edge of a message box and runs it as one blocking question.
 * Init sets up box and buttons; Ask shows the box, lets the buttons run, then removes it.
 */
#include "ui/question_box.h"

#include <algorithm>

#include "ui/ui.h"

namespace ui {

void QuestionBox::Init(int f, int b, int style, int boxMargin, bool centre, bool withShadow,
                       std::string_view answers) {
  MessageBox::Init(f, b, style, boxMargin, centre, withShadow);
  buttons.Init(1, 1, 2, 1, false, true, answers);
}

int QuestionBox::Width() const {
  return std::max(MessageBox::Width(), buttons.TotalWidth() + 2);
}

int QuestionBox::Ask(std::string_view text) {
  Show(text);
  // Show comes first, since the row is placed from the box's bottom edge.
  buttons.SetPosition(buttons.column, bottom - 1);
  buttons.SetColours(0, 7);
  // A small square between two frame joints marks the box as a question.
  ui_.screen.WriteCharsAt(left + 1, top, "\xB4\xFE\xC3");
  const int answer = buttons.Run();
  ui_.screen.Delay(50);
  Hide();
  return answer;
}

int QuestionBox::AskFromFirst(std::string_view text) {
  buttons.SetCurrent(1);
  int answer = Ask(text);
  // The first test turns a cancel on another button into 3; the second makes a plain choice of
  // button 3 count as a cancel.
  if (ui_.lastExit == LastExit::Cancelled) answer = 3;
  if (answer == 3) ui_.lastExit = LastExit::Cancelled;
  return answer;
}

}  // namespace ui
