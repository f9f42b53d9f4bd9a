#include "ui/dialogs.h"

#include "platform/cp437.h"
#include "ui/ui.h"

namespace ui {

Dialogs::Dialogs(Ui& ui)
    : messageLine(ui),
      questionBox(ui),
      messageBox(ui),
      inputBox(ui),
      textBox(ui),
      buttonBar(ui),
      diskErrorBox(ui),
      resetBox(ui),
      ui_(ui) {
  const Colours& c = ui.colours;
  const bool shadow = c.shadows;
  ui.keyboard.mouseSensitivity = 7;
  messageLine.Init(25, 1, 80, c.messageFg, c.messageBg);
  questionBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow, "Ja/Nein/Zurück [ESC]/"_cp);
  messageBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow);
  inputBox.Init(c.dialogFg, c.dialogBg, 7, 1, 1, true, shadow, "");
  textBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow);
  buttonBar.Init(1, 25, 3, 1, true, true, "Weitersuchen/Abbrechen/Drucken/");
  buttonBar.SetColours(c.messageFg, c.messageBg);
  diskErrorBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow);
  const std::string diskError[] = {
      "ACHTUNG: Fehler beim Zugriff auf Disk/Platte"_cp,
      " ",
      "o Diskette ist schreibgeschützt "_cp,
      "o Diskette / Platte ist voll    ",
      "o Laufwerk ist nicht geschlossen",
      "o Diskette / Platte ist defekt  ",
      " ",
      "Fehler beheben und noch einmal versuchen",
  };
  for (int i = 0; i < 8; ++i) diskErrorBox.SetLine(i, diskError[i]);
  resetBox.Init(c.dialogFg, c.dialogBg, 1, 1, true, shadow);
  // Once the ASCII table exists it becomes the keyboard's picker hook here:
  // a hint on the message line while the table runs.
  ui.keyboard.resetReaction = [this] { ResetReaction(); };
}

std::array<FrameWindow*, 6> Dialogs::Boxes() {
  return {&questionBox, &messageBox, &inputBox, &textBox, &diskErrorBox, &resetBox};
}

void Dialogs::ApplyDialogColours() {
  Colours& c = ui_.colours;
  if (ui_.screen.VideoClass() == 0) {
    c.dialogFg = 0;
    c.dialogBg = 7;
  }
  // The help window takes the help colours, the ASCII table and the
  // code-table editor their own, once they exist.
  messageLine.SetColours(c.messageFg, c.messageBg);
  buttonBar.SetColours(c.messageFg, c.messageBg);
  for (FrameWindow* box : Boxes()) box->SetColours(c.dialogFg, c.dialogBg);
}

void Dialogs::ApplyDialogShadow(bool on) {
  // The help window takes the setting too, once it exists.
  for (FrameWindow* box : Boxes()) box->SetShadow(on);
}

void Dialogs::ResetReaction() {
  resetBox.SetLine(0, "Reset nicht zulässig!     Strg-Alt-Entf gesperrt."_cp);
  resetBox.SetLine(1, "Um Datenverluste zu vermeiden bitte nicht Booten.");
  resetBox.SetLine(2, "Beenden Sie das Programm bitte auf korrektem Weg.");
  resetBox.Show();
  ui_.screen.Delay(3000);
  resetBox.Hide();
}

}  // namespace ui
