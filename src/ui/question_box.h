#pragma once
// A message box whose answer is one of a row of buttons on its last line.
#include <string_view>

#include "ui/button_bar.h"
#include "ui/message_box.h"

namespace ui {

class QuestionBox : public MessageBox {
 public:
  explicit QuestionBox(Ui& ui) : MessageBox(ui), buttons(ui) {}

  // answers: the button texts each ended by "/", e.g. "Ja/Nein/Zurück [ESC]/".
  void Init(int f, int b, int style, int margin, bool centred, bool shadow,
            std::string_view answers);
  int Width() const override;  // wide enough for the buttons too

  // Shows the question and returns the chosen button (1-based); LastExit
  // tells how the buttons were left.
  int Ask(std::string_view text = {});
  // Asks with the first button highlighted. Cancelling (Esc, right button,
  // F10) gives 3, and 3 always comes with LastExit Cancelled: for the yes/no
  // questions 1 is "Ja", 2 "Nein", 3 "Zurück [ESC]".
  int AskFromFirst(std::string_view text = {});

  ButtonBar buttons;
};

}  // namespace ui
