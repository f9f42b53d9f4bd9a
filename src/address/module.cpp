/*
 * Sets up the module's state and wraps the shared dialogs in short calls for the other address
 * code.
 */
#include "address/module.h"

namespace address {

Module::Module(ui::Ui& userInterface, db::Database& database, print::Printing& printer)
    : ui(userInterface), db(database), printing(printer), cards(database), letters(database) {
  ClearCard(currentCard);
  // An empty code in this card is what tells RestoreCard that there is nothing to restore.
  ClearCard(deletedCard);
  ClearCard(letters.letterCard);
}

CardFileNames ModuleCardFile() {
  return CardFileNames::ForBase(kDefaultCardFile);
}

WindowColour ModuleWindowColours(const ui::Ui& ui) {
  if (ui.screen.VideoClass() == 0) return {7, 0};
  return {ui.colours.dialogFg, ui.colours.dialogBg};
}

void Tell(Module& m, std::string_view text) {
  m.ui.dialogs.messageBox.Tell(text);
}

void TellLines(Module& m, std::initializer_list<std::string_view> lines) {
  ui::MessageBox& box = m.ui.dialogs.messageBox;
  int i = 0;
  // Box lines count from 0; Tell without a text then shows them.
  for (std::string_view line : lines) box.SetLine(i++, line);
  box.Tell();
}

void ShowMessage(Module& m, std::string_view text) {
  m.ui.dialogs.messageLine.Show(text);
}

bool Confirm(Module& m, std::string_view question) {
  const int answer = m.ui.dialogs.questionBox.AskFromFirst(question);
  // The first answer counts only if the box was accepted, so leaving it with Esc means no.
  return answer == 1 && m.ui.lastExit == ui::LastExit::Accepted;
}

}  // namespace address
